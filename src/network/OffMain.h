#pragma once

#include <QCoro/QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>

// Runs work that needs no widget (comparing a long list with the one on
// screen, building its texts) on the shared pool, and resumes the caller on
// its own thread with the result. `work` owns everything it reads.
template <class Work>
QCoro::Task<std::invoke_result_t<Work>> offMain(Work work) {
  co_return co_await QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
}
