#include "support/LocalChatWindow.h"

#include <QWindow>

#include "support/panel/ChatPanelView.h"

LocalChatWindow::LocalChatWindow(ChatWindowEvents& events) : view_(new ChatPanelView) {
  view_->setWindowFlag(Qt::Tool);
  view_->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
  QObject::connect(view_, &ChatPanelView::closed, view_, [&events] { events.windowClosed(); });
}

LocalChatWindow::~LocalChatWindow() {
  if (!view_) return;
  QObject::disconnect(view_, &ChatPanelView::closed, nullptr, nullptr);
  delete view_;
}

void LocalChatWindow::setTitle(const QString& title) {
  view_->setWindowTitle(title);
}

void LocalChatWindow::setStatus(const QString& text) {
  view_->setStatus(text);
}

void LocalChatWindow::setDark(bool) {
  view_->appearanceChanged();
}

void LocalChatWindow::place(const ChatPlacement& placement) {
  view_->resize(placement.frame.size());
  view_->move(placement.frame.topLeft());
  // Above the main window (X11), yet a window of its own: a tool window that
  // were the main window's child would share its shortcuts, and Escape and
  // Ctrl+W would be the main window's as well.
  view_->winId();
  if (QWindow* window = view_->windowHandle()) {
    window->setTransientParent(placement.beside ? placement.beside->windowHandle() : nullptr);
  }
}

void LocalChatWindow::moveBy(const QPoint& delta) {
  view_->move(view_->pos() + delta);
}

void LocalChatWindow::show() {
  view_->show();
  view_->raise();
  view_->activateWindow();
  view_->takeFocus();
}
