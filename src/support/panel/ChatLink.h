#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The pipe between the program and its chat helper, which runs the web
// engine of the live chat in a process of its own. The program writes
// commands to the helper's standard input and reads its events from the
// helper's standard output: one JSON object a line, its kind under "m".
// Both ends use these names, records and framing.
namespace ChatLink {

// Where the web data of a chat is kept.
struct Profile {
  // The persistent store's name; empty: nothing is kept on disk.
  QString storageName;
  // Added to the engine's own user agent.
  QString userAgentSuffix;
  // The program's names, under which the engine keeps its data.
  QString applicationName;
  QString organizationName;
};

// A failed load, in the engine's terms.
struct LoadFailure {
  enum class Domain { connection, certificate, http, dns, internal, other };
  Domain domain = Domain::other;
  int code = 0;  // the engine's error code
  QString text;
};

// Commands, program → helper.
inline constexpr char kProfile[] = "profile";  // first: storage, agent, app, org
inline constexpr char kTitle[] = "title";      // text
inline constexpr char kStatus[] = "status";    // text
inline constexpr char kDark[] = "dark";        // on
inline constexpr char kPlace[] = "place";    // x, y, width, height, parent (X11 window id, 0: none)
inline constexpr char kMoveBy[] = "moveBy";  // dx, dy
inline constexpr char kShow[] = "show";      // shows the panel and brings it to the front
inline constexpr char kShowPage[] = "showPage";
inline constexpr char kLoad[] = "load";  // url
inline constexpr char kStop[] = "stop";
inline constexpr char kScript[] = "script";  // script, url: runs only while the page is at url
inline constexpr char kAnswer[] = "answer";  // id, allow: the answer to a "navigate"
inline constexpr char kClose[] = "close";

// Events, helper → program.
inline constexpr char kNavigate[] = "navigate";    // id, url: waits for its "answer"
inline constexpr char kNewWindow[] = "newWindow";  // url, user: asked by the user's click or key
inline constexpr char kShown[] = "shown";          // the panel is on screen
inline constexpr char kFinished[] = "finished";    // url: the page's address once loaded
inline constexpr char kFailed[] = "failed";        // domain, code, text
inline constexpr char kClosed[] = "closed";        // the user closed the panel

// A line longer than this is dropped whole: nothing sent here comes near it.
inline constexpr qsizetype kMaxLine = 8 * 1024 * 1024;
// The longest event the helper sends: an event holds one address or one
// short text, and the program ends a helper that sends more.
inline constexpr qsizetype kMaxEventLine = 64 * 1024;

// A message of the kind with its fields, as one line.
QByteArray line(const char* kind, QJsonObject fields = {});
QString kindOf(const QJsonObject& message);

QJsonObject toJson(const Profile& profile);
Profile profileFrom(const QJsonObject& message);
QJsonObject toJson(const LoadFailure& failure);
LoadFailure failureFrom(const QJsonObject& message);

// Collects bytes from the pipe and gives back whole messages in order. A line
// that is not a JSON object is skipped, and so is one longer than maxLine.
class Reader {
 public:
  explicit Reader(qsizetype maxLine = kMaxLine) : maxLine_(maxLine) {}

  void append(const QByteArray& bytes);
  std::optional<QJsonObject> next();
  // Whether a line grew past maxLine: the peer does not speak the link.
  bool overflowed() const { return overflowed_; }

 private:
  qsizetype maxLine_;
  bool overflowed_ = false;
  QByteArray buffer_;
  qsizetype scanned_ = 0;
  bool skipping_ = false;  // inside a line that grew past kMaxLine
};

}  // namespace ChatLink
