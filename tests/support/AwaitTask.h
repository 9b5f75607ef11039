/*
 * Lets a plain test function wait for a coroutine and look at its outcome without a try block.
 * awaitTask() wraps the task in capture() or, for a task without a value, captureVoid(), where
 * exceptions become fields. waitFor() then processes events until the wrapper is done, and one
 * field of the outcome is set.
 */
#pragma once

#include "core/CoreError.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

// Runs a task to its end in a nested event loop and keeps what it gave:
// the value, the CoreError, or the text of any other exception.
template <class T>
struct TaskOutcome {
  std::optional<T> value;
  std::optional<CoreError> error;
  std::optional<QString> otherError;

  bool ok() const { return value.has_value(); }
};

namespace detail {

template <class T>
QCoro::Task<TaskOutcome<T>> capture(QCoro::Task<T> task) {
  TaskOutcome<T> outcome;
  try {
    outcome.value = co_await task;
  } catch (const CoreError& error) {
    outcome.error = error;
  } catch (const std::exception& error) {
    outcome.otherError = QString::fromUtf8(error.what());
  } catch (...) {
    outcome.otherError = QStringLiteral("unknown exception");
  }
  co_return outcome;
}

// A task without a value has nothing to store, so monostate is set once it has ended; ok() then
// means the same for both kinds.
inline QCoro::Task<TaskOutcome<std::monostate>> captureVoid(QCoro::Task<> task) {
  TaskOutcome<std::monostate> outcome;
  try {
    co_await task;
    outcome.value = std::monostate{};
  } catch (const CoreError& error) {
    outcome.error = error;
  } catch (const std::exception& error) {
    outcome.otherError = QString::fromUtf8(error.what());
  } catch (...) {
    outcome.otherError = QStringLiteral("unknown exception");
  }
  co_return outcome;
}

}  // namespace detail

template <class T>
TaskOutcome<T> awaitTask(QCoro::Task<T> task) {
  return QCoro::waitFor(detail::capture(std::move(task)));
}

inline TaskOutcome<std::monostate> awaitTask(QCoro::Task<> task) {
  return QCoro::waitFor(detail::captureVoid(std::move(task)));
}
