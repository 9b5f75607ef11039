#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <coroutine>
#include <type_traits>
#include <utility>

// The hand-back that the core link's one posted event (core/WorkerAwait.h)
// replaced, kept as the yardstick it is measured against: a QFuture awaited
// through a watcher, which also resumes from the event loop when the future
// has finished already.
//
// QCoro's own awaiter does not suspend on a finished future. A watcher posts
// its finished signal through the event queue whatever the state of the
// future, so every continuation starts from the loop.
template <class T>
class LoopAwait {
 public:
  explicit LoopAwait(QFuture<T> future) : future_(std::move(future)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    auto* watcher = new QFutureWatcher<T>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, awaiting] {
      watcher->deleteLater();
      awaiting.resume();
    });
    watcher->setFuture(future_);
  }

  T await_resume() {
    if constexpr (std::is_void_v<T>) {
      future_.waitForFinished();
    } else {
      return future_.takeResult();
    }
  }

 private:
  QFuture<T> future_;
};

// co_await resumeFromLoop(future): the future's result, resumed from the loop.
template <class T>
LoopAwait<T> resumeFromLoop(QFuture<T> future) {
  return LoopAwait<T>(std::move(future));
}
