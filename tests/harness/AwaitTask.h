#pragma once

#include "core/CoreError.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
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

// The outcome of a task of T; a task without a value gives std::monostate.
template <class T>
using OutcomeOf = TaskOutcome<std::conditional_t<std::is_void_v<T>, std::monostate, T>>;

template <class T>
QCoro::Task<OutcomeOf<T>> capture(QCoro::Task<T> task) {
  OutcomeOf<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome.value = std::monostate{};
    } else {
      outcome.value = co_await task;
    }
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
  return QCoro::waitFor(detail::capture(std::move(task)));
}
