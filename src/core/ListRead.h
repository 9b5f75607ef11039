#pragma once

#include "core/CoreClient.h"
#include "core/CoreError.h"

#include <QCoroTask>

#include <optional>
#include <utility>

// A live list's read as a page that refreshes it every few seconds takes it.
// A list refused for its size is neither a failure to pass over quietly nor an
// empty list: the page says it is too large, and shows no old rows as the
// core's.
template <class T>
struct ListRead {
  T answer{};             // made by default when the list was too large
  bool tooLarge = false;  // the core link refused the reply for its size
};

// Awaits call. No value for any other failure: the page keeps what it shows,
// and its next refresh tries again.
template <class T>
QCoro::Task<std::optional<ListRead<T>>> readList(QCoro::Task<T> call) {
  bool tooLarge = false;
  try {
    co_return ListRead<T>{co_await std::move(call), false};
  } catch (const CoreError& error) {
    tooLarge = CoreClient::isTooLarge(error);
  } catch (...) {
  }
  if (!tooLarge) co_return std::nullopt;
  co_return ListRead<T>{T{}, true};
}
