/*
 * Decides what the shop shows and permits from plain order, plan, coupon and account values,
 * without requests or stored state. Pages and ShopActions pass in what they have loaded and get
 * back a text, a colour, an amount or a yes or no. Missing optional fields get a defined reading
 * in each rule, and amounts are computed in 128 bits before being narrowed.
 */
#include "shop/ShopRules.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace ShopRules {

namespace {

// ShopActions::placeReset orders a traffic reset under this same key, so the two must stay equal.
const QString kResetPrice = QStringLiteral("reset_price");

// The panel's numbers come from outside: sums and products that leave the
// 64-bit range saturate instead of wrapping (or tripping the sanitizer).
qint64 saturate(__int128 value) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  if (value > kMax) return kMax;
  if (value < kMin) return kMin;
  return static_cast<qint64>(value);
}

bool isTrue(const std::optional<bool>& flag) {
  return flag.value_or(false);
}

}  // namespace

// --- Orders ---------------------------------------------------------------------------------

bool awaitingPayment(const std::optional<qint64>& status) {
  // An order without a status counts as status 0 here, in waiting and in statusText, so the three
  // agree.
  return !status || *status == 0;
}

bool paid(const std::optional<qint64>& status) {
  return status && (*status == 1 || *status == 3 || *status == 4);
}

bool closed(const std::optional<qint64>& status) {
  return status && *status == 2;
}

bool waiting(const std::optional<qint64>& status) {
  // Status 1 is both waiting and paid: the two rules overlap and can't stand in for each other's
  // negation.
  return !status || *status == 0 || *status == 1;
}

bool isTopUp(const Order& order) {
  return order.period == QStringLiteral("deposit");
}

QString statusText(const Order& order) {
  return Order::statusText(order.status.value_or(0));
}

Paint::Color statusColor(const std::optional<qint64>& status) {
  if (awaitingPayment(status)) return Theme::danger;
  if (paid(status)) return Theme::good;
  return Theme::secondary;
}

QString deduction(qint64 cents) {
  return QStringLiteral("− ") + Format::money(cents);
}

qint64 costWithBalance(const Order& order) {
  return saturate(__int128(order.total.value_or(0)) + order.balance.value_or(0));
}

qint64 credited(const Order& order) {
  // A stated amount of at least 1 wins; otherwise total and bonus are added, so 1000 with a bonus
  // of 200 credits 1200.
  if (order.get_amount.value_or(0) >= 1) return *order.get_amount;
  return saturate(__int128(order.total.value_or(0)) + order.bonus.value_or(0));
}

std::optional<Order> firstAwaitingPayment(const QList<Order>& orders) {
  for (const Order& order : orders) {
    if (awaitingPayment(order.status)) return order;
  }
  return std::nullopt;
}

// --- Checkout ------------------------------------------------------------------------------

Charge charge(const StorePlan& plan, const std::optional<QString>& period,
              const std::optional<Coupon>& coupon, std::optional<qint64> balance) {
  // An unknown or missing period leaves the price at its initial value. Example: price 3000, a
  // type 2 coupon of 20 and a balance of 1000 give a discount of 600, 2400 left, 1000 taken from
  // the balance and 1400 payable.
  Charge c;
  if (period && plan.periods) {
    for (const PlanPeriod& entry : *plan.periods) {
      if (entry.key == *period) {
        c.price = entry.amount;
        break;
      }
    }
  }
  if (coupon) {
    // Types other than 2 take a fixed amount, capped at the price: 5000 off 3000 becomes 3000. The
    // percentage division drops fractions, so 15 percent of 1999 is 299.
    const qint64 value = coupon->value.value_or(0);
    // A percentage is not capped: above 100 it gives more than the price.
    c.discount =
        coupon->type == 2 ? saturate(__int128(c.price) * value / 100) : std::min(value, c.price);
  }
  const qint64 afterDiscount = std::max<qint64>(0, saturate(__int128(c.price) - c.discount));
  c.balanceUsed = std::min(afterDiscount, balance.value_or(0));
  c.payable = saturate(__int128(c.price) - c.discount - c.balanceUsed);
  return c;
}

QList<PlanPeriod> purchasablePeriods(const StorePlan& plan) {
  QList<PlanPeriod> periods;
  if (!plan.periods) return periods;
  for (const PlanPeriod& period : *plan.periods) {
    // A reset is ordered through its own dialog, so it isn't offered as a period to buy.
    if (period.key != kResetPrice) periods.append(period);
  }
  return periods;
}

bool isPlanChange(const std::optional<Account>& account, const StorePlan& plan) {
  return account && account->state == QStringLiteral("ok") && isTrue(account->has_plan) &&
         !isTrue(plan.current);
}

// --- Plan cards ---------------------------------------------------------------------------

bool showsHTML(const StorePlan& plan) {
  // Both parts are required: content without features falls back to featureLines.
  const bool content = !plan.content.value_or(QString()).trimmed().isEmpty();
  const bool features = plan.features && !plan.features->isEmpty();
  return content && features;
}

QStringList featureLines(const StorePlan& plan) {
  if (showsHTML(plan)) return {};
  QStringList lines = plan.features.value_or(QList<QString>());
  if (lines.isEmpty()) {
    if (plan.traffic_gb && *plan.traffic_gb > 0) {
      lines.append(L::format("流量 %s GB", QString::number(*plan.traffic_gb)));
    }
    if (plan.devices && *plan.devices > 0)
      lines.append(L::format("同时在线 %d 台设备", *plan.devices));
  }
  return lines.mid(0, 8);
}

QString actionTitle(const StorePlan& plan) {
  // Sold out is tested first, so it also hides the renewal title of the current plan.
  // actionEnabled must refuse the same cases; it also refuses a plan without a price.
  if (isTrue(plan.sold_out)) return L::translate("已售罄");
  if (!isTrue(plan.current)) return L::translate("选择套餐");
  if (isTrue(plan.renew)) return L::translate("续费");
  return L::translate("不可续费");
}

bool actionEnabled(const StorePlan& plan) {
  if (!plan.fromPrice() || isTrue(plan.sold_out)) return false;
  return !(isTrue(plan.current) && !isTrue(plan.renew));
}

// --- Renewal and traffic reset -------------------------------------------------------------

std::optional<StorePlan> renewablePlan(const QList<StorePlan>& plans) {
  for (const StorePlan& plan : plans) {
    // A null result makes ShopActions::renewTask open the store instead of a checkout.
    if (isTrue(plan.current) && isTrue(plan.renew) && !isTrue(plan.sold_out) && plan.fromPrice())
      return plan;
  }
  return std::nullopt;
}

std::optional<StorePlan> currentPlan(const QList<StorePlan>& plans) {
  for (const StorePlan& plan : plans) {
    if (isTrue(plan.current)) return plan;
  }
  return std::nullopt;
}

bool canResetTraffic(const std::optional<Account>& account,
                     const std::optional<QList<StorePlan>>& plans) {
  if (!account) return false;
  if (account->state == QStringLiteral("none") || account->state == QStringLiteral("expired"))
    return false;
  if (!account->total || *account->total < 1) return false;
  const double used = double(account->used.value_or(0));
  // The offer starts at 80 percent: with a total of 100, a use of 80 passes and 79 does not.
  if (used < 0.8 * double(*account->total)) return false;
  // Without a cached plan list the reset is still offered; resetTrafficTask then loads the plans
  // and checks for a reset price.
  if (!plans) return true;
  const std::optional<StorePlan> current = currentPlan(*plans);
  return !current || current->resetPrice().has_value();
}

int resetCycleMonths(const std::optional<qint64>& resetMethod) {
  if (resetMethod == 1) return 1;
  if (resetMethod == 4) return 12;
  // Zero means no known cycle, which freeReset turns into a paid reset.
  return 0;
}

bool freeReset(int cycleMonths, qint64 expiresAt, qint64 nowMs) {
  if (cycleMonths == 0) return false;
  // The clock is in milliseconds, the expiry in seconds. Calendar months are added, so one month
  // from 10 March ends on 10 April at the same time; an expiry exactly then is not free, one
  // second later is.
  const QDateTime later = QDateTime::fromMSecsSinceEpoch(nowMs).addMonths(cycleMonths);
  const qint64 limit = later.isValid() ? later.toSecsSinceEpoch() : 0;
  return expiresAt > limit;
}

}  // namespace ShopRules
