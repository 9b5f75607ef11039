#pragma once

#include "support/ChatWindow.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

// A chat window in the chat helper program, driven over the helper's pipe
// (ChatLink). The helper starts with the window and ends with it; a helper
// that ends by itself (a crash, a failed start) is reported as windowLost.
class RemoteChatWindow : public QObject, public ChatWindow {
  Q_OBJECT

 public:
  // How long a helper that was asked to end may take before it is killed.
  static constexpr int kEndLimitMs = 10'000;

  RemoteChatWindow(const QString& program, const ChatProfile& profile, ChatWindowEvents& events);
  ~RemoteChatWindow() override;

  // The helper's process, while it runs.
  QProcess* process() const { return process_; }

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
  void handle(const QJsonObject& event);
  void ended();

  ChatWindowEvents& events_;
  QPointer<QProcess> process_;
  ChatLink::Reader reader_;
  QUrl url_;
  bool lost_ = false;
};
