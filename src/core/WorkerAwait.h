#pragma once

#include <QEvent>
#include <QObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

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
// event loop of its own thread with work's result (or its exception), also
// when the work is done before the loop turns again: the rest of the task
// never runs inside the call that started it (a click) before that call has
// returned, as it does after QCoro's awaiter of a finished QFuture.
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
