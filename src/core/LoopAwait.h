#pragma once

#include <QEvent>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Awaits a QFuture and always resumes the awaiting coroutine from the event
// loop of its thread, also when the future has finished already.
//
// QCoro's own awaiter does not suspend on a finished future: when a worker
// answers before the co_await is reached, the rest of the task runs inside
// the call that started it (a click), before that call has even returned, and
// a "busy" flag set for the request is already cleared for the second click.
// A watcher posts its finished signal through the event queue whatever the
// state of the future, so every continuation starts from the loop.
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

// The hand-back of work done on a worker to the thread that waits for it.
namespace WorkerResume {

// The one event a worker posts to the waiting thread when its work is done.
// Whoever waits for the core link to come to rest looks for it.
QEvent::Type eventType();

// The receiver of those events in the calling thread, made on first use.
QObject* receiverHere();

// From the worker: resumes `awaiting` from the event loop of receiver's thread.
void post(QObject* receiver, std::coroutine_handle<> awaiting);

}  // namespace WorkerResume

// Runs work on a pool's worker and resumes the awaiting coroutine from the
// event loop of its own thread with work's result (or its exception), like
// LoopAwait, and also when the work is done before the loop turns again.
//
// The core link polls all the time the program is open: each exchange hands
// its answer back with exactly one posted event, and its thread wakes once
// for it, where a future and its watcher post several call-outs and a
// deferred deletion per exchange.
template <class Work>
class WorkerAwait {
 public:
  using Result = std::invoke_result_t<Work&>;
  static_assert(!std::is_void_v<Result>, "the work returns its result");

  WorkerAwait(QThreadPool& pool, Work work) : pool_(&pool), work_(std::move(work)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    QObject* const receiver = WorkerResume::receiverHere();
    // The awaiter lives in the suspended coroutine's frame until it resumes:
    // the worker writes the result there, then posts, and touches nothing after.
    pool_->start([this, awaiting, receiver] {
      try {
        result_.emplace(work_());
      } catch (...) {
        error_ = std::current_exception();
      }
      WorkerResume::post(receiver, awaiting);
    });
  }

  Result await_resume() {
    if (error_) std::rethrow_exception(error_);
    return std::move(*result_);
  }

 private:
  QThreadPool* pool_;
  Work work_;
  std::optional<Result> result_;
  std::exception_ptr error_;
};

// co_await onWorker(pool, work): work() run on a worker of pool, resumed from the loop.
template <class Work>
WorkerAwait<Work> onWorker(QThreadPool& pool, Work work) {
  return WorkerAwait<Work>(pool, std::move(work));
}
