#pragma once

#include "support/ChatWindow.h"
#include "support/panel/ChatPanelView.h"

#include <QPointer>

// The chat window of the program itself: the panel with its status line and
// no page, for when the web engine cannot run. Beside a main window it stays
// above it.
class LocalChatWindow : public ChatWindow {
 public:
  explicit LocalChatWindow(ChatWindowEvents& events);
  ~LocalChatWindow() override;

  ChatPanelView* view() const { return view_; }

  void setTitle(const QString& title) override;
  void setStatus(const QString& text) override;
  void setDark(bool dark) override;
  void place(const ChatPlacement& placement) override;
  void moveBy(const QPoint& delta) override;
  void show() override;
  void showPage() override {}
  void load(const QUrl&) override {}
  void stop() override {}
  void runScript(const QString&) override {}
  QUrl url() const override { return {}; }

 private:
  QPointer<ChatPanelView> view_;
};
