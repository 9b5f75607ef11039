#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <utility>

// Fire-and-forget tasks. QCoro drops the exception of a task that nobody
// awaits, so every task started without an awaiter goes through spawn(),
// which awaits it and catches everything.
//
// The other half of the lifetime rule lives at each co_await: a coroutine of
// an object that can go away holds a QPointer to it and checks it after every
// suspension. Never write lambda coroutines that capture.
namespace Tasks {

// Awaits task, swallowing (and logging the type of) any exception.
QCoro::Task<> guarded(QCoro::Task<> task);

inline void spawn(QCoro::Task<> task) {
  (void)guarded(std::move(task));
}

template <class T>
QCoro::Task<> discardResult(QCoro::Task<T> task) {
  (void)co_await std::move(task);
}

template <class T>
void spawn(QCoro::Task<T> task) {
  spawn(discardResult(std::move(task)));
}

// The text to show for a failure: a CoreError's message, else the exception's
// description.
QString errorText(const std::exception_ptr& error);
// Whether the failure is a CoreError of kind "auth".
bool isAuthError(const std::exception_ptr& error);

}  // namespace Tasks
