#pragma once

#include "core/CoreClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Lets every core exchange under way finish and every continuation it resumes
// run, so the model is at rest. Waits on real work only; a model's own time
// stands still. False when it did not come to rest within the limit.
// heldOpen, when given, counts the exchanges a stand-in core keeps waiting on
// purpose: that many workers may stay busy at rest.
inline bool waitForCoreIdle(int limitMs, const std::function<int()>& heldOpen = {}) {
  QElapsedTimer waited;
  waited.start();
  int quietRounds = 0;
  while (quietRounds < 3) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (CoreClient::pool().activeThreadCount() <= (heldOpen ? heldOpen() : 0)) {
      ++quietRounds;
    } else {
      quietRounds = 0;
      QThread::usleep(200);
    }
    if (waited.elapsed() > limitMs) return false;
  }
  return true;
}
