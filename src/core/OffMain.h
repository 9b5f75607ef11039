#pragma once

#include "core/CoreClient.h"
#include "core/WorkerAwait.h"

#include <QCoroTask>

#include <type_traits>

// Runs the work that follows a core answer and needs no widget (comparing a
// long list with the one on screen, building its texts) on the core link's
// pool, where the answer was decoded, and resumes the caller on its own
// thread with the result. Whatever waits for the core's work to come to rest
// waits for this too. `work` owns everything it reads.
template <class Work>
QCoro::Task<std::invoke_result_t<Work&>> offMain(Work work) {
  co_return co_await onWorker(CoreClient::pool(), std::move(work));
}

// Lets go of a large value (a list of thousands of records) on the core
// link's pool, so that freeing it costs the main thread nothing.
template <class Value>
void releaseOffMain(Value&& value) {
  QThreadPool* pool = &CoreClient::pool();
  pool->start([kept = std::forward<Value>(value)]() mutable { Value gone = std::move(kept); });
}
