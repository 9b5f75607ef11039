#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// Launch at login. On Linux this is an XDG autostart entry
// (~/.config/autostart/<app id>.desktop) that starts the program with
// "--autostart"; the entry's presence is the on/off state. A launch at login
// starts quietly: no window, and the model connects once it finds the user
// signed in. Main thread only.
namespace LoginItem {

// Raised when the autostart entry cannot be written or removed.
class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// Whether this process was started at login; false until detect() runs.
bool launchedAtLogin();

// Decides once, before launch finishes, whether this is a launch at login.
void detect();

// What detect() looks at; each source can be replaced in tests.
struct Sources {
  QStringList arguments;
  std::function<bool()> enabled;
  // Seconds since 1970 of the user's latest console login, if any.
  std::function<std::optional<qint64>()> consoleLoginTime;
  // Seconds since 1970 when this process started, if known.
  std::function<std::optional<double>()> processStartTime;
  std::function<double()> now;
};
Sources systemSources();
// The rule behind detect(): "--autostart", or launch at login on with the
// process started no earlier than the console login and less than 120 s after it.
bool detectFrom(const Sources& sources);
void detect(const Sources& sources);

// Whether launching at login is on: the autostart entry exists.
bool enabled();
// Turns it on (writes the entry) or off (removes it). Throws Error.
void set(bool on);

// The autostart entry's path, in the user's config folder.
QString agentPath();
// The entry's text for the given executable.
QByteArray agentContent(const QString& executable);
// Writes the entry atomically, creating its folder; an empty executable writes nothing.
void writeAgent(const QString& path, const QString& executable);
// Removes the entry; a missing file is no error.
void removeAgent(const QString& path);

// The Exec value of an argument, quoted as the Desktop Entry rules require.
QString quoteExecArgument(const QString& argument);

// One record of the login-records database.
struct LoginRecord {
  int type = 0;
  QByteArray user;  // up to the first zero byte
  QByteArray line;  // up to the first zero byte
  qint64 seconds = 0;
};
// Whether a login record's line is the graphical or text console (not a
// pseudo-terminal of a terminal window or remote shell).
bool isConsoleLine(const QByteArray& line);
// Latest user-process record of the user on a console line.
std::optional<qint64> latestConsoleLogin(const QList<LoginRecord>& records, const QString& user);
// Every record of the system's login-records database.
QList<LoginRecord> readLoginRecords();
std::optional<qint64> consoleLoginTime();

// The start time of a process from the texts of /proc/<pid>/stat and /proc/stat.
std::optional<double> processStartFromProc(const QByteArray& pidStat, const QByteArray& procStat,
                                           long ticksPerSecond);
std::optional<double> processStartTime();

}  // namespace LoginItem
