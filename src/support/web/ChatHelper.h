#pragma once

#include "WebChatView.h"
#include "support/panel/ChatLink.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class ChatPanelView;
class QSocketNotifier;
class QWindow;

// The chat helper's side of the pipe (ChatLink): shows the live-chat panel
// with the web view in it, does what the program asks, and reports what the
// page does. Navigations wait for the program's answer. It ends the helper
// when the program says so, when the user closes the panel, or when the pipe
// closes (the program is gone).
class ChatHelper : public QObject, private ChatPageEvents {
 public:
  // How long a navigation waits for the program's answer before it is refused.
  static constexpr int kAnswerLimitMs = 10'000;

  // Commands come from the file descriptor in; events go to out.
  ChatHelper(int in, int out);
  ~ChatHelper() override;

 private:
  // ChatPageEvents
  bool allowsNavigation(const QUrl& url) override;
  void newWindowRequested(const QUrl& url, bool userGesture) override;
  void navigationFinished(const QUrl& url) override;
  void navigationFailed(const ChatLink::LoadFailure& failure) override;

  // Reads what the pipe holds, waiting up to waitMs for something; false
  // when the pipe is closed.
  bool readSome(int waitMs);
  void readCommands();
  void runCommands();
  void handle(const QJsonObject& command);
  void place(const QJsonObject& command);
  // Sets the program's main window as the panel window's transient parent.
  void keepAboveMainWindow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // False when the event is longer than the program takes (nothing is sent).
  bool send(const char* kind, const QJsonObject& fields = {});
  WebChatView& web();
  void end();

  int in_;
  int out_;
  QSocketNotifier* notifier_;
  ChatLink::Reader reader_;
  // Commands read while a navigation waited for its answer.
  QList<QJsonObject> pending_;
  ChatLink::Profile profile_;
  std::unique_ptr<ChatPanelView> panel_;
  QPointer<WebChatView> web_;
  // The program's main window, which the panel sits above (X11).
  std::unique_ptr<QWindow> mainWindow_;
  qint64 asked_ = 0;
  bool shownSent_ = false;
  bool ending_ = false;
};
