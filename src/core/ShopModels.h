#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// Wire records of the shop and order answers. Money in cents, times in Unix
// seconds. Strict: a wrong JSON type anywhere fails the whole answer.

// One price of a plan; the key "reset_price" marks the price of a traffic reset.
struct PlanPeriod {
  QString key;
  std::optional<QString> label;
  qint64 amount = 0;

  bool operator==(const PlanPeriod&) const = default;
};

size_t qHash(const PlanPeriod& period, size_t seed = 0);

// One plan of the store; id is required and is its identity.
struct StorePlan {
  qint64 id = 0;
  std::optional<QString> name;  // may hold HTML
  std::optional<QList<QString>> features;
  std::optional<QString> content;  // panel HTML
  std::optional<qint64> traffic_gb;
  std::optional<qint64> devices;
  std::optional<QList<PlanPeriod>> periods;
  std::optional<bool> renew;
  std::optional<bool> current;
  std::optional<qint64> reset_method;
  std::optional<bool> sold_out;

  // The first period that is not "reset_price": the starting price.
  std::optional<PlanPeriod> fromPrice() const;
  // The first period "reset_price": the price of a traffic reset.
  std::optional<PlanPeriod> resetPrice() const;
};

// One online payment method; id is required.
struct PayMethod {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<double> fee_percent;
  std::optional<qint64> fee_fixed;

  // The name followed by the translated fee suffix when the fee is above 0.
  QString label() const;
};

struct Coupon {
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<qint64> type;  // 2: value is a percentage, else cents
  std::optional<qint64> value;
};

struct OrderResult {
  std::optional<QString> trade_no;
  std::optional<bool> reset_direct;
  std::optional<qint64> new_expired_at;
};

// One order; trade_no is required and is its identity. status: 0 (or absent)
// awaiting payment, 1 activating, 2 cancelled, 3 completed, 4 credited against
// a new plan.
struct Order {
  QString trade_no;
  std::optional<QString> plan_name;  // may hold HTML
  std::optional<QString> period;     // "deposit" marks a balance top-up
  std::optional<QString> period_label;
  std::optional<qint64> total;
  std::optional<qint64> discount;
  std::optional<qint64> balance;
  std::optional<qint64> surplus;
  std::optional<qint64> handling;
  std::optional<qint64> refund;
  std::optional<qint64> status;
  std::optional<qint64> created_at;
  std::optional<qint64> bonus;
  std::optional<qint64> get_amount;

  // The plain plan name, then " · " and the translated period label, except
  // for a top-up.
  QString title() const;
  // The translated display text of a status code ("未知" for unknown codes).
  static QString statusText(qint64 status);

  bool operator==(const Order&) const = default;
};

struct OrderStatus {
  std::optional<qint64> status;
};

struct CheckoutResult {
  std::optional<bool> paid;
  std::optional<QString> url;
};
