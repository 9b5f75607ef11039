#pragma once

#include "core/AccountModels.h"
#include "core/ShopModels.h"
#include "ui/paint/Paint.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the shop that do not depend on a view: order status classes
// and amounts, what checkout charges, what a plan card offers and when a
// traffic reset is sold. Pure functions, so each rule is tested with numbers.
// Money is integer cents throughout.
namespace ShopRules {

// --- Orders ---------------------------------------------------------------------------------

// Awaiting payment: status absent or 0.
bool awaitingPayment(const std::optional<qint64>& status);
// Paid: 1 (activating), 3 (completed) or 4 (credited against a new plan).
bool paid(const std::optional<qint64>& status);
// Closed: 2.
bool closed(const std::optional<qint64>& status);
// Worth following: absent, 0 or 1.
bool waiting(const std::optional<qint64>& status);
// A balance top-up, not a plan.
bool isTopUp(const Order& order);

// The status chip: its text and colour.
QString statusText(const Order& order);
Paint::Color statusColor(const std::optional<qint64>& status);

// "− ¥5.00": a deduction, with U+2212 and a space before the money text.
QString deduction(qint64 cents);

// What an order cost, the part paid from the balance included.
qint64 costWithBalance(const Order& order);
// What a top-up credits: get_amount when at least 1, else total and bonus.
qint64 credited(const Order& order);

// The first order awaiting payment, in the list's order.
std::optional<Order> firstAwaitingPayment(const QList<Order>& orders);

// --- Checkout ------------------------------------------------------------------------------

struct Charge {
  qint64 price = 0;
  qint64 discount = 0;
  qint64 balanceUsed = 0;
  // Not raised to 0: the order button tests the raw value.
  qint64 payable = 0;
};

// The period's price, the coupon's discount (a percentage truncated and not
// capped, a fixed amount capped at the price), the balance used and what
// remains to pay.
Charge charge(const StorePlan& plan, const std::optional<QString>& period,
              const std::optional<Coupon>& coupon, std::optional<qint64> balance);

// The periods a plan is sold for: every one but the traffic-reset price.
QList<PlanPeriod> purchasablePeriods(const StorePlan& plan);

// Placing the order changes the user's plan and needs a confirmation: an
// account in state "ok" with a plan, buying a plan that is not the current one.
bool isPlanChange(const std::optional<Account>& account, const StorePlan& plan);

// --- Plan cards ---------------------------------------------------------------------------

// The card shows the HTML description (content and a feature list both given).
bool showsHTML(const StorePlan& plan);
// The feature lines of a card: the plan's own, else lines made from its
// traffic and devices; at most eight.
QStringList featureLines(const StorePlan& plan);
// The button's title and whether it can be pressed.
QString actionTitle(const StorePlan& plan);
bool actionEnabled(const StorePlan& plan);

// --- Renewal and traffic reset -------------------------------------------------------------

// The plan the renewal buys: current, renewable, not sold out and sold for a
// period; the first such in list order.
std::optional<StorePlan> renewablePlan(const QList<StorePlan>& plans);
// The user's current plan: the first with current true.
std::optional<StorePlan> currentPlan(const QList<StorePlan>& plans);

// Whether a traffic reset is offered: an account in a state with a plan, at
// least 80 % of its traffic used, and, when the plans are known, a current
// plan with a reset price.
bool canResetTraffic(const std::optional<Account>& account,
                     const std::optional<QList<StorePlan>>& plans);

// The reset cycle in months: 1 for a monthly reset method, 12 for a yearly
// one, 0 otherwise.
int resetCycleMonths(const std::optional<qint64>& resetMethod);
// A reset is free when more than one cycle of validity is left: the expiry
// lies strictly after now moved forward by the cycle (local calendar).
bool freeReset(int cycleMonths, qint64 expiresAt, qint64 nowMs);

}  // namespace ShopRules
