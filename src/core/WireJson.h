#pragma once

// The shared strict readers of the core link. Internal to src/core: nothing
// above the link sees JSON.

#include "core/AnswerTypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace Wire {

using Json = nlohmann::json;

// A value that does not fit its field. Thrown by the readers and caught where
// a record or a lenient key gives up; never leaves the core link.
struct Mismatch {};

// Answers nested deeper than this are refused before they are parsed: copying
// and writing JSON recurse, and a reply of a million "[" must not take the
// worker's stack.
inline constexpr int kMaxDepth = 256;

// The JSON value of bytes; no value when they are not one JSON document.
std::optional<Json> parse(const QByteArray& bytes);
// Compact UTF-8 text.
QByteArray dump(const Json& value);

// Scalars: only the JSON type that was declared. An integer takes a whole
// number within the signed 64-bit range (1.0 yes, 1.5 no).
void read(const Json& value, QString& out);
void read(const Json& value, qint64& out);
void read(const Json& value, double& out);
void read(const Json& value, bool& out);

// Records, one reader each, beside their records in the *Models.cpp files
// (the empty answers' in EmptyAnswers.cpp).
void read(const Json& value, Hello& out);
void read(const Json& value, Info& out);
void read(const Json& value, CoreStatus& out);
void read(const Json& value, NodeMeta& out);
void read(const Json& value, NodeList& out);
void read(const Json& value, Traffic& out);
void read(const Json& value, Conflicts& out);
void read(const Json& value, SelectResult& out);
void read(const Json& value, Ignored& out);
void read(const Json& value, ShopOK& out);
void read(const Json& value, Done& out);
void read(const Json& value, AdvancedOK& out);
void read(const Json& value, Account& out);
void read(const Json& value, GuestConfig& out);
void read(const Json& value, ConnItem& out);
void read(const Json& value, KeepConnectedState& out);
void read(const Json& value, LanCheck& out);
void read(const Json& value, LogLine& out);
void read(const Json& value, LogList& out);
void read(const Json& value, CustomRule& out);
void read(const Json& value, ExitProxy& out);
void read(const Json& value, ChainRule& out);
void read(const Json& value, AdvancedSettings& out);
void read(const Json& value, AdvancedState& out);
void read(const Json& value, RuleLine& out);
void read(const Json& value, RulesInfo& out);
void read(const Json& value, Notice& out);
void read(const Json& value, TicketMessage& out);
void read(const Json& value, Ticket& out);
void read(const Json& value, UpdateInfo& out);
void read(const Json& value, PlanPeriod& out);
void read(const Json& value, StorePlan& out);
void read(const Json& value, PayMethod& out);
void read(const Json& value, Coupon& out);
void read(const Json& value, OrderResult& out);
void read(const Json& value, Order& out);
void read(const Json& value, OrderStatus& out);
void read(const Json& value, CheckoutResult& out);
void read(const Json& value, CommissionLog& out);
void read(const Json& value, InviteInfo& out);
void read(const Json& value, DayTraffic& out);
void read(const Json& value, GiftRewards& out);
void read(const Json& value, GiftPreview& out);
void read(const Json& value, GiftResult& out);

template <class T>
void read(const Json& value, std::optional<T>& out);
template <class T>
void read(const Json& value, QList<T>& out);
template <class T>
void read(const Json& value, QMap<QString, T>& out);

// null gives no value; anything else must read as T.
template <class T>
void read(const Json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  T decoded;
  read(value, decoded);
  out = std::move(decoded);
}

// An array whose every element reads; one bad element fails the whole list.
template <class T>
void read(const Json& value, QList<T>& out) {
  if (!value.is_array()) throw Mismatch{};
  QList<T> list;
  list.reserve(static_cast<qsizetype>(value.size()));
  for (const Json& element : value) {
    T decoded;
    read(element, decoded);
    list.append(std::move(decoded));
  }
  out = std::move(list);
}

// An object whose every value reads.
template <class T>
void read(const Json& value, QMap<QString, T>& out) {
  if (!value.is_object()) throw Mismatch{};
  QMap<QString, T> map;
  for (auto it = value.begin(); it != value.end(); ++it) {
    T decoded;
    read(it.value(), decoded);
    map.insert(QString::fromStdString(it.key()), std::move(decoded));
  }
  out = std::move(map);
}

// The value must be an object; records with fields start here.
inline const Json& object(const Json& value) {
  if (!value.is_object()) throw Mismatch{};
  return value;
}

// Required key: present, not null, of its type.
template <class T>
void required(const Json& record, const char* key, T& field) {
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) throw Mismatch{};
  read(*it, field);
}

// Optional key: absent or null gives no value; another type fails the record.
template <class T>
void optional(const Json& record, const char* key, std::optional<T>& field) {
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) {
    field.reset();
    return;
  }
  T decoded;
  read(*it, decoded);
  field = std::move(decoded);
}

// Lenient key: anything that does not read as T gives the fallback, and
// decoding goes on with the next key.
template <class T>
void lenient(const Json& record, const char* key, T& field, T fallback) {
  const auto it = record.find(key);
  if (it != record.end()) {
    try {
      T decoded;
      read(*it, decoded);
      field = std::move(decoded);
      return;
    } catch (const Mismatch&) {
    }
  }
  field = std::move(fallback);
}

// True when value reads as T.
template <class T>
bool readable(const Json& value) {
  try {
    T decoded;
    read(value, decoded);
    return true;
  } catch (const Mismatch&) {
    return false;
  }
}

// The core's error object; both keys optional.
struct ErrorBody {
  std::optional<QString> error;
  std::optional<QString> kind;
};
std::optional<ErrorBody> decodeErrorBody(const QByteArray& bytes);

// Writers for request bodies.
inline Json write(const QString& text) {
  return Json(text.toStdString());
}
Json write(const CustomRule& rule);
Json write(const ExitProxy& exit);
Json write(const ChainRule& chain);

}  // namespace Wire
