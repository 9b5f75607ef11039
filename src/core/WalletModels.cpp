/*
 * Reads the answers on invitations, daily traffic and gift cards from JSON, and turns the rewards
 * of a gift card into rows of label and value for display. Rewards arrive nested in both the
 * preview and the result of a redemption, so the two share one record and one way of listing it.
 * Apart from daily traffic, the records have no required key, and the listing leaves out what is
 * absent.
 */
#include "core/WalletModels.h"

#include "base/Format.h"
#include "base/L.h"
#include "core/HTMLText.h"
#include "core/WireJson.h"

namespace {

// Treats an absent, zero or negative value alike as no reward. The value may be dereferenced once
// this has returned true.
bool positive(const std::optional<qint64>& value) {
  return value && *value > 0;
}

}  // namespace

// The order of the checks is the order of the rows, and a card without any reward gives an empty
// list. A device_limit of 2 becomes the translated label with "+ 2".
QList<QPair<QString, QString>> GiftRewards::lines() const {
  const QString plus = QStringLiteral("+ ");
  QList<QPair<QString, QString>> rows;
  if (positive(balance)) rows.append({L::translate("账户余额"), plus + Format::money(*balance)});
  if (positive(traffic_bytes))
    rows.append({L::translate("流量"), plus + Format::bytes(*traffic_bytes)});
  if (positive(expire_days))
    rows.append({L::translate("订阅时长"), plus + L::format("%d 天", *expire_days)});
  if (positive(device_limit))
    rows.append({L::translate("设备数"), plus + QString::number(*device_limit)});
  // Shares its label with the traffic amount above, so a card granting both has two rows with the
  // same label. The rows are a list of pairs and keep both, where a map would lose one.
  if (reset_traffic.value_or(false))
    rows.append({L::translate("流量"), L::translate("重置本周期流量")});
  if (plan_name && !plan_name->isEmpty()) {
    QString value = HTMLText::plain(*plan_name);
    // The days belong to the plan: "Pro" with 30 days reads "Pro · 30 天" before translation, "Pro"
    // without days stands alone, and days without a plan name show nowhere.
    if (positive(plan_days)) value += QStringLiteral(" · ") + L::format("%d 天", *plan_days);
    rows.append({L::translate("套餐"), value});
  }
  return rows;
}

namespace Wire {

void read(const Json& value, CommissionLog& out) {
  const Json& record = object(value);
  optional(record, "order_amount", out.order_amount);
  optional(record, "get_amount", out.get_amount);
  optional(record, "created_at", out.created_at);
}

void read(const Json& value, InviteInfo& out) {
  const Json& record = object(value);
  optional(record, "code", out.code);
  optional(record, "link", out.link);
  optional(record, "registered", out.registered);
  optional(record, "valid", out.valid);
  optional(record, "pending", out.pending);
  optional(record, "rate", out.rate);
  optional(record, "available", out.available);
  optional(record, "logs", out.logs);
  optional(record, "withdraw_open", out.withdraw_open);
  optional(record, "withdraw_methods", out.withdraw_methods);
}

// The one strict record here: a day lacking its date or either direction is an error and does not
// count as zero traffic.
void read(const Json& value, DayTraffic& out) {
  const Json& record = object(value);
  required(record, "date", out.date);
  required(record, "up", out.up);
  required(record, "down", out.down);
}

void read(const Json& value, GiftRewards& out) {
  const Json& record = object(value);
  optional(record, "balance", out.balance);
  optional(record, "traffic_bytes", out.traffic_bytes);
  optional(record, "expire_days", out.expire_days);
  optional(record, "device_limit", out.device_limit);
  optional(record, "reset_traffic", out.reset_traffic);
  optional(record, "plan_name", out.plan_name);
  optional(record, "plan_days", out.plan_days);
}

// Absent rewards stay empty, which differs from rewards that are present but list nothing, so test
// the field before calling lines().
void read(const Json& value, GiftPreview& out) {
  const Json& record = object(value);
  optional(record, "supported", out.supported);
  optional(record, "name", out.name);
  optional(record, "description", out.description);
  optional(record, "type_name", out.type_name);
  optional(record, "mystery", out.mystery);
  optional(record, "expires_at", out.expires_at);
  optional(record, "rewards", out.rewards);
  optional(record, "can_redeem", out.can_redeem);
  optional(record, "reason", out.reason);
}

void read(const Json& value, GiftResult& out) {
  const Json& record = object(value);
  optional(record, "name", out.name);
  optional(record, "rewards", out.rewards);
  optional(record, "message", out.message);
}

}  // namespace Wire
