#pragma once

#include "support/ChatWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <memory>

class LocalChatWindow;

// What a chat helper may do before the program ends it.
struct RemoteChatLimits {
  // The longest event line.
  qsizetype maxLine = ChatLink::kMaxEventLine;
  // Events in one second; a page's navigations come nowhere near.
  int maxEventsPerSecond = 200;
  // Commands written and not yet read by the helper.
  qint64 maxUnwritten = 1024 * 1024;
  // From the start until the helper's panel is on screen (it takes one or
  // two seconds, more on a loaded machine).
  int startMs = 20'000;
};

// A chat window in the chat helper program, driven over the helper's pipe
// (ChatLink). The helper starts with the window and ends with it; a helper
// that ends by itself (a crash, a failed start) is reported as windowLost.
//
// The helper shows a page from the network, so what it says is read as
// outside input: a line too long, a flood of events, commands it leaves
// unread or a panel that never comes up end it, as windowLost too. Until its
// panel is on screen, a panel of the program stands in for it.
class RemoteChatWindow : public QObject, public ChatWindow {
  Q_OBJECT

 public:
  // How long a helper that was asked to end may take before it is killed.
  static constexpr int kEndLimitMs = 10'000;

  using Limits = RemoteChatLimits;

  RemoteChatWindow(const QString& program, const ChatProfile& profile, ChatWindowEvents& events,
                   Limits limits = {});
  ~RemoteChatWindow() override;

  // The helper's process, while it runs.
  QProcess* process() const { return process_; }
  // The program's panel, shown until the helper's is up; null after that.
  LocalChatWindow* standIn() const { return standIn_.get(); }

  void setTitle(const QString& title) override;
  void setStatus(const QString& text) override;
  void setDark(bool dark) override;
  void place(const ChatPlacement& placement) override;
  void moveBy(const QPoint& delta) override;
  void show() override;
  void showPage() override;
  void load(const QUrl& url) override;
  void stop() override;
  void runScript(const QString& script) override;
  QUrl url() const override { return url_; }

 private:
  void send(const char* kind, const QJsonObject& fields = {});
  void readEvents();
  // False when the event breaks the rate limit.
  bool count();
  void handle(const QJsonObject& event);
  void ended();
  // Ends a helper that does not keep to the link, and reports the window lost.
  void giveUp(const char* why, ChatTrouble trouble = ChatTrouble::ended);

  ChatWindowEvents& events_;
  Limits limits_;
  QPointer<QProcess> process_;
  ChatLink::Reader reader_;
  std::unique_ptr<LocalChatWindow> standIn_;
  QElapsedTimer second_;
  int eventsThisSecond_ = 0;
  QUrl url_;
  bool lost_ = false;
};
