/*
 * Runs the refresh at once or keeps a single pending flag until the window is exposed, so several
 * requests made meanwhile end in one run.
 */
#include "ui/page/ShownRefresh.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

ShownRefresh::ShownRefresh(QWidget* view, std::function<void()> refresh)
    : QObject(view), view_(view), refresh_(std::move(refresh)) {}

void ShownRefresh::request() {
  QWindow* window = view_->window()->windowHandle();
  if (!window || window->isExposed()) {
    pending_ = false;
    refresh_();
    return;
  }
  pending_ = true;
  // The view may have moved to another window since; the filter moves along, so only one window is
  // watched.
  if (watched_ == window) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = window;
  window->installEventFilter(this);
}

bool ShownRefresh::eventFilter(QObject* watched, QEvent* event) {
  // Before the window handles the exposure: the first frame shows what is current.
  if (pending_ && watched == watched_ && event->type() == QEvent::Expose && watched_->isExposed()) {
    pending_ = false;
    refresh_();
  }
  return QObject::eventFilter(watched, event);
}
