#pragma once

#include "core/CoreClient.h"
#include "core/CoreError.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// A list's read as a page takes it. A list refused for its size is neither a
// failure to pass over quietly or to offer again, nor an empty list: the page
// says it is too large, shows no old rows as the core's, and does not ask
// for it again on its own.
template <class T>
struct ListRead {
  T answer{};             // made by default when the list was too large
  bool tooLarge = false;  // the core link refused the reply for its size
};

// Whether a failure is the core link refusing a reply for its size; every
// list read tells that case apart from the others through here.
inline bool isListTooLarge(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const CoreError& coreError) {
    return CoreClient::isTooLarge(coreError);
  } catch (...) {
  }
  return false;
}

// What an answer refused for its size held besides its lists, when the
// core link skimmed it (CoreClient::OverCap::skim): T decoded from those
// members alone by the usual strict rules. None for any other failure, or
// when the members do not decode.
template <class T>
std::optional<T> overCapMembers(const std::exception_ptr& error) {
  const std::optional<QByteArray> members = CoreClient::skimmedMembers(error);
  if (!members) return std::nullopt;
  try {
    return CoreClient::decoded<T>(*members, QString());
  } catch (...) {
    return std::nullopt;
  }
}

// Awaits call. No value for any other failure: the page keeps what it shows,
// and its next refresh tries again.
template <class T>
QCoro::Task<std::optional<ListRead<T>>> readList(QCoro::Task<T> call) {
  std::exception_ptr error;
  try {
    co_return ListRead<T>{co_await std::move(call), false};
  } catch (...) {
    error = std::current_exception();
  }
  if (!isListTooLarge(error)) co_return std::nullopt;
  co_return ListRead<T>{T{}, true};
}
