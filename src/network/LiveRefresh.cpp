/*
 * Turns the page's show and hide events into reads: Show clears the back-off, reads at once and
 * starts the repeating timer, Hide drops the timer. Only timed reads pass through tick() and its
 * ticking_ guard; the reads on Show and after an action start regardless.
 */
#include "network/LiveRefresh.h"

#include "model/Tasks.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

LiveRefresh::LiveRefresh(Clock& clock, qint64 intervalMs, Load load, QWidget* page)
    : QObject(page), clock_(clock), intervalMs_(intervalMs), load_(std::move(load)) {
  page->installEventFilter(this);
}

bool LiveRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    // Coming into view reads even a list refused for its size.
    backoff_.wake();
    Tasks::spawn(load_());
    timer_ = clock_.repeat(intervalMs_, [this] { Tasks::spawn(tick()); });
  } else if (event->type() == QEvent::Hide) {
    timer_.reset();
  }
  return QObject::eventFilter(watched, event);
}

void LiveRefresh::answered(bool overCap) {
  if (overCap) {
    backoff_.refused(clock_.nowMs());
  } else {
    backoff_.fitted();
  }
}

QCoro::Task<> LiveRefresh::tick() {
  if (ticking_ || !backoff_.due(clock_.nowMs())) co_return;
  ticking_ = true;
  // The page, and this object with it, may be gone when the read returns.
  QPointer<LiveRefresh> self(this);
  co_await load_();
  if (self) ticking_ = false;
}

QCoro::Task<> LiveRefresh::afterAction(QCoro::Task<> action) {
  QPointer<LiveRefresh> self(this);
  try {
    co_await std::move(action);
  } catch (...) {
    // The read below shows what the core holds.
  }
  if (!self) co_return;
  co_await load_();
}
