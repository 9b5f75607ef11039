/*
 * Turns the JSON of shop answers into records and derives display texts and prices from them. Each
 * read overload takes the value as an object first, then fills the fields by key, through required
 * where the record is useless without the key and through optional elsewhere. The methods of the
 * records work later on whatever was filled in, so they replace an absent field with an empty text
 * or zero, or return nothing, instead of failing.
 */
#include "core/ShopModels.h"

#include "base/Format.h"
#include "base/L.h"
#include "core/HTMLText.h"
#include "core/WireJson.h"

#include <QHash>

namespace {

// Splits a plan's periods in two: resetPrice takes only this key and fromPrice skips it, so no
// period can be the answer of both.
const QString kResetPrice = QStringLiteral("reset_price");

}  // namespace

// Covers the same fields as operator==, so equal periods hash alike. has_value goes in separately
// because value_or alone would give an absent label and an empty one the same input, though they
// compare unequal.
size_t qHash(const PlanPeriod& period, size_t seed) {
  return qHashMulti(seed, period.key, period.label.has_value(), period.label.value_or(QString()),
                    period.amount);
}

// The order of the list decides, not the amount: with reset_price, then a period at 1000, then one
// at 800, the answer is the one at 1000. Absent periods, or none but resets, give nothing.
std::optional<PlanPeriod> StorePlan::fromPrice() const {
  if (!periods) return std::nullopt;
  for (const PlanPeriod& period : *periods) {
    if (period.key != kResetPrice) return period;
  }
  return std::nullopt;
}

std::optional<PlanPeriod> StorePlan::resetPrice() const {
  if (!periods) return std::nullopt;
  for (const PlanPeriod& period : *periods) {
    if (period.key == kResetPrice) return period;
  }
  return std::nullopt;
}

QString PayMethod::label() const {
  const QString base = name.value_or(QString());
  const double fee = fee_percent.value_or(0);
  // Written as a negation so that a NaN fee, like zero or a negative one, yields the bare name.
  // fee_fixed plays no part in the label.
  if (!(fee > 0)) return base;
  return base + L::format("（手续费 %s%%）", Format::trimmed(fee, 2));
}

// A plan name "Pro" with the period label "Monthly" gives "Pro · " and the translated label. With
// the period "deposit", or with an absent or empty label, it gives "Pro" alone.
QString Order::title() const {
  const QString base = HTMLText::plain(plan_name.value_or(QString()));
  const bool labelled = period_label && !period_label->isEmpty();
  const bool deposit = period && *period == QLatin1String("deposit");
  if (!labelled || deposit) return base;
  return base + QStringLiteral(" · ") + L::translate(*period_label);
}

// Takes a plain number, so a caller holding an order without a status must choose the code itself,
// 0 for awaiting payment.
QString Order::statusText(qint64 status) {
  switch (status) {
    case 0:
      return L::translate("待支付");
    case 1:
      return L::translate("开通中");
    case 2:
      return L::translate("已取消");
    case 3:
      return L::translate("已完成");
    case 4:
      return L::translate("已折抵");
    default:
      return L::translate("未知");
  }
}

namespace Wire {

void read(const Json& value, PlanPeriod& out) {
  const Json& record = object(value);
  required(record, "key", out.key);
  optional(record, "label", out.label);
  required(record, "amount", out.amount);
}

void read(const Json& value, StorePlan& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  optional(record, "name", out.name);
  optional(record, "features", out.features);
  optional(record, "content", out.content);
  optional(record, "traffic_gb", out.traffic_gb);
  optional(record, "devices", out.devices);
  optional(record, "periods", out.periods);
  optional(record, "renew", out.renew);
  optional(record, "current", out.current);
  optional(record, "reset_method", out.reset_method);
  optional(record, "sold_out", out.sold_out);
}

void read(const Json& value, PayMethod& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  optional(record, "name", out.name);
  optional(record, "fee_percent", out.fee_percent);
  optional(record, "fee_fixed", out.fee_fixed);
}

void read(const Json& value, Coupon& out) {
  const Json& record = object(value);
  optional(record, "name", out.name);
  optional(record, "code", out.code);
  optional(record, "type", out.type);
  optional(record, "value", out.value);
}

void read(const Json& value, OrderResult& out) {
  const Json& record = object(value);
  optional(record, "trade_no", out.trade_no);
  optional(record, "reset_direct", out.reset_direct);
  optional(record, "new_expired_at", out.new_expired_at);
}

// Only the trade number is required. An amount left out stays empty and remains distinct from 0,
// also when two orders are compared.
void read(const Json& value, Order& out) {
  const Json& record = object(value);
  required(record, "trade_no", out.trade_no);
  optional(record, "plan_name", out.plan_name);
  optional(record, "period", out.period);
  optional(record, "period_label", out.period_label);
  optional(record, "total", out.total);
  optional(record, "discount", out.discount);
  optional(record, "balance", out.balance);
  optional(record, "surplus", out.surplus);
  optional(record, "handling", out.handling);
  optional(record, "refund", out.refund);
  optional(record, "status", out.status);
  optional(record, "created_at", out.created_at);
  optional(record, "bonus", out.bonus);
  optional(record, "get_amount", out.get_amount);
}

void read(const Json& value, OrderStatus& out) {
  optional(object(value), "status", out.status);
}

// Both fields may be missing, so a caller has to test each before using it.
void read(const Json& value, CheckoutResult& out) {
  const Json& record = object(value);
  optional(record, "paid", out.paid);
  optional(record, "url", out.url);
}

}  // namespace Wire
