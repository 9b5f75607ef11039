#pragma once

#include "core/CoreClient.h"
#include "core/WorkerAwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <functional>

// Counts the answers of finished work the main thread takes in while it is
// installed (the core link's hand-backs and QFuture call-outs): each one may
// resume a waiting coroutine.
class FutureAnswerCounter : public QObject {
 public:
  FutureAnswerCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~FutureAnswerCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int taken() const { return taken_; }
  // Takes in the answers already waiting in the queue, and nothing else.
  static void takeWaiting() {
    QCoreApplication::sendPostedEvents(nullptr, WorkerResume::eventType());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == WorkerResume::eventType() || event->type() == QEvent::FutureCallOut)
      ++taken_;
    return QObject::eventFilter(watched, event);
  }

 private:
  int taken_ = 0;
};

// Lets every core exchange under way finish and every continuation it resumes
// run, so the model is at rest. Waits on real work only; a model's own time
// stands still. False when it did not come to rest within the limit.
// heldOpen, when given, counts the exchanges a stand-in core keeps waiting on
// purpose: that many workers may stay busy at rest.
inline bool waitForCoreIdle(int limitMs, const std::function<int()>& heldOpen = {}) {
  QElapsedTimer waited;
  waited.start();
  FutureAnswerCounter answers;
  int quietRounds = 0;
  while (quietRounds < 3) {
    const int takenBefore = answers.taken();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const bool workersIdle = CoreClient::pool().activeThreadCount() <= (heldOpen ? heldOpen() : 0);
    // A round can take long (a window painting), long enough for an exchange
    // to begin and end within it: no worker is busy then, yet its answer waits
    // in the queue. Taking in the waiting answers, and nothing else, shows it.
    if (workersIdle) FutureAnswerCounter::takeWaiting();
    if (workersIdle && answers.taken() == takenBefore) {
      ++quietRounds;
    } else {
      quietRounds = 0;
      if (!workersIdle) QThread::usleep(200);
    }
    if (waited.elapsed() > limitMs) return false;
  }
  return true;
}
