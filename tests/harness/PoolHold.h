#pragma once

#include "core/CoreClient.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

// Holds the core link's workers still for a test: while it holds, the pool
// runs one worker and keeps it busy, so the work handed to the pool waits
// in its queue. A test sees what the main thread left to the workers (a
// list freed off the main thread is still held) and then lets them run it.
// Make it with the core link at rest.
class PoolHold {
 public:
  PoolHold() : cap_(CoreClient::pool().maxThreadCount()) {
    QThreadPool& pool = CoreClient::pool();
    pool.setMaxThreadCount(1);
    pool.start([this] {
      started_.release();
      go_.acquire();
    });
    started_.acquire();
  }
  ~PoolHold() { release(); }
  PoolHold(const PoolHold&) = delete;
  PoolHold& operator=(const PoolHold&) = delete;

  // Lets the worker go, and waits until it has run what waited.
  void release() {
    if (released_) return;
    released_ = true;
    go_.release();
    QThreadPool& pool = CoreClient::pool();
    const QDeadlineTimer deadline(10'000);
    while (pool.activeThreadCount() > 0 && !deadline.hasExpired()) QThread::msleep(1);
    pool.setMaxThreadCount(cap_);
  }

 private:
  const int cap_;
  QSemaphore started_;
  QSemaphore go_;
  bool released_ = false;
};
