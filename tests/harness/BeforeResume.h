#pragma once

#include "core/CoreClient.h"
#include "core/WorkerAwait.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// Acts on the main thread just before it takes in one chosen hand-back of
// work done on a worker: after the worker has finished, before the task that
// waits for it goes on. Counts the hand-backs taken in from its creation on,
// 1 for the first; those taken in while the action runs do not count.
class BeforeResume : public QObject {
 public:
  BeforeResume(int nth, std::function<void()> action) : nth_(nth), action_(std::move(action)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~BeforeResume() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool acted() const { return acted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == WorkerResume::eventType() && !acting_ && ++seen_ == nth_) {
      acting_ = true;
      action_();
      acting_ = false;
      acted_ = true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int nth_;
  std::function<void()> action_;
  int seen_ = 0;
  bool acting_ = false;
  bool acted_ = false;
};

namespace detail {

template <class T>
QCoro::Task<> markEnd(QCoro::Task<T> task, std::shared_ptr<bool> ended) {
  try {
    co_await std::move(task);
  } catch (...) {
    // Only the end counts here; the task's own effects are what tests check.
  }
  *ended = true;
}

}  // namespace detail

// Counts the hand-backs this thread takes in while it exists. It watches
// their receiver, not the application: it can come and go inside an
// application event filter's call (a BeforeResume action) without changing
// the list of filters that is being run through.
class HandBackCounter : public QObject {
 public:
  HandBackCounter() { WorkerResume::receiverHere()->installEventFilter(this); }
  ~HandBackCounter() override { WorkerResume::receiverHere()->removeEventFilter(this); }
  int taken() const { return taken_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == WorkerResume::eventType()) ++taken_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int taken_ = 0;
};

// Runs task to its end, and the core work it started (a sign-in's first
// reads) to rest, taking in the workers' hand-backs and nothing else: no
// timer, deferred deletion or other posted event goes first, as none would in
// the program while a hand-back waits before them in the queue. Meant for a
// BeforeResume action; the core must not hold any answer back meanwhile,
// but for the heldOpen ones it counts, when given, whose workers stay busy.
// False when it did not come to rest in time.
template <class T>
bool finishOnHandBacks(QCoro::Task<T> task, int limitMs = 5000,
                       const std::function<int()>& heldOpen = {}) {
  HandBackCounter handBacks;
  auto ended = std::make_shared<bool>(false);
  (void)detail::markEnd(std::move(task), ended);
  QElapsedTimer waited;
  waited.start();
  int quietRounds = 0;
  while (quietRounds < 3) {
    if (waited.elapsed() > limitMs) return false;
    const int takenBefore = handBacks.taken();
    const bool idle = CoreClient::pool().activeThreadCount() <= (heldOpen ? heldOpen() : 0);
    QCoreApplication::sendPostedEvents(nullptr, WorkerResume::eventType());
    if (*ended && idle && handBacks.taken() == takenBefore) {
      ++quietRounds;
    } else {
      quietRounds = 0;
      if (!idle) QThread::usleep(200);
    }
  }
  return true;
}
