// The shop's rules with plain numbers: money texts, what checkout charges,
// order status classes, what a plan card offers and when a reset is sold.
#include "base/Format.h"
#include "base/L.h"
#include "base/Printers.h"
#include "base/Theme.h"
#include "shop/ShopRules.h"

#include <gtest/gtest.h>
#include <QDateTime>

#include <limits>

namespace {

// Checks the shop's pure rules by handing them orders, plans, coupons and accounts built in memory
// and comparing the results with literal values, with no model, requests or event loop. Small
// builders fill in only what a rule reads and leave the other optional fields absent, which
// matters because absent, zero and false are often separate cases. Most tests walk a table whose
// case name is printed on failure. Amounts are whole hundredths, so 500 reads as ¥5.00, and dates
// are fixed so that no result depends on the day of the run.
QString u(const char* text) {
  return QString::fromUtf8(text);
}

// Without a label the period carries none. The rules tested here go by the key, above all by
// whether it is reset_price.
PlanPeriod period(const char* key, qint64 amount, std::optional<QString> label = std::nullopt) {
  return PlanPeriod{u(key), std::move(label), amount};
}

// Flags such as current, renew and sold_out stay absent, so a test sets just the ones it is about.
StorePlan planWith(QList<PlanPeriod> periods) {
  StorePlan plan;
  plan.id = 1;
  plan.periods = std::move(periods);
  return plan;
}

class ShopRulesTest : public ::testing::Test {
 protected:
  // A new fixture is made for each test, so the Chinese texts compared below do not depend on a
  // language that another test left applied.
  ShopRulesTest() { L::apply(u("zh")); }
};

TEST_F(ShopRulesTest, MoneyTextsOfOrdersAndDeductions) {
  struct Case {
    const char* name;
    QString shown;
    const char* expected;
  };
  // The total is what was still to be paid after the balance took its share, so the full cost is
  // 1000 + 500 = 1500.
  Order paidWithBalance;
  paidWithBalance.total = 1000;
  paidWithBalance.balance = 500;
  Order bare;
  Order topUp;
  topUp.total = 10000;
  topUp.bonus = 1000;
  Order topUpCredited = topUp;
  topUpCredited.get_amount = 11000;
  // A credit of 0 is treated like an absent one: the result is again total plus bonus, 10000 +
  // 1000 = 11000.
  Order topUpZeroCredit = topUp;
  topUpZeroCredit.get_amount = 0;
  // Adding 500 to the largest 64-bit value would overflow. The sum stops at 9223372036854775807,
  // which the money format shows with its last two digits as cents.
  Order huge;
  huge.total = std::numeric_limits<qint64>::max();
  huge.balance = 500;
  const Case cases[] = {
      {"a deduction carries U+2212 and a space", ShopRules::deduction(500), "− ¥5.00"},
      {"a one-cent deduction", ShopRules::deduction(1), "− ¥0.01"},
      {"the card amount adds what the balance paid",
       Format::money(ShopRules::costWithBalance(paidWithBalance)), "¥15.00"},
      {"no amounts read as zero", Format::money(ShopRules::costWithBalance(bare)), "¥0.00"},
      {"a sum beyond 64 bits saturates", Format::money(ShopRules::costWithBalance(huge)),
       "¥92233720368547758.07"},
      {"a top-up credits total and bonus", Format::money(ShopRules::credited(topUp)), "¥110.00"},
      {"get_amount says what is credited", Format::money(ShopRules::credited(topUpCredited)),
       "¥110.00"},
      {"a get_amount of 0 falls back", Format::money(ShopRules::credited(topUpZeroCredit)),
       "¥110.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, u(c.expected)) << c.name;
}

TEST_F(ShopRulesTest, CheckoutChargesCouponAndBalance) {
  struct Case {
    const char* name;
    qint64 price;
    std::optional<qint64> type;
    std::optional<qint64> value;
    // Tells having no coupon apart from having one whose type and value are absent.
    bool coupon;
    std::optional<qint64> balance;
    qint64 discount;
    qint64 balanceUsed;
    qint64 payable;
  };
  // Type 2 is a percentage: 1999 × 15 / 100 = 299.85 gives 299, leaving 1700. The balance pays
  // only what remains, so 3000 − 500 = 2500 takes 2500 out of 5000. At 150 % the remainder is −500
  // and the balance is left alone. In the last row the discount would be ten times the price; held
  // at the 64-bit maximum it equals the price, and 0 is payable.
  const Case cases[] = {
      {"a percentage truncates", 1999, 2, 15, true, std::nullopt, 299, 0, 1700},
      {"a percentage is not capped", 1000, 2, 150, true, std::nullopt, 1500, 0, -500},
      {"a fixed amount is capped at the price", 3000, 1, 5000, true, std::nullopt, 3000, 0, 0},
      {"no type is a fixed amount", 3000, std::nullopt, 500, true, std::nullopt, 500, 0, 2500},
      {"a coupon without a value gives nothing", 3000, 2, std::nullopt, true, std::nullopt, 0, 0,
       3000},
      {"the balance covers part", 3000, 1, 500, true, 1000, 500, 1000, 1500},
      {"the balance covers all", 3000, 1, 500, true, 5000, 500, 2500, 0},
      {"no balance after a percentage above 100", 1000, 2, 150, true, 5000, 1500, 0, -500},
      {"no coupon, no balance", 2500, std::nullopt, std::nullopt, false, std::nullopt, 0, 0, 2500},
      {"a product beyond 64 bits saturates", std::numeric_limits<qint64>::max(), 2, 1000, true,
       std::nullopt, std::numeric_limits<qint64>::max(), 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<Coupon> coupon;
    if (c.coupon) coupon = Coupon{std::nullopt, u("C"), c.type, c.value};
    // The reset price of 1 stands first, so a charge that took the first period instead of looking
    // for the key would fail in each row.
    const StorePlan plan = planWith({period("reset_price", 1), period("month_price", c.price)});
    const ShopRules::Charge charge = ShopRules::charge(plan, u("month_price"), coupon, c.balance);
    EXPECT_EQ(charge.price, c.price) << c.name;
    EXPECT_EQ(charge.discount, c.discount) << c.name;
    EXPECT_EQ(charge.balanceUsed, c.balanceUsed) << c.name;
    EXPECT_EQ(charge.payable, c.payable) << c.name;
  }
}

TEST_F(ShopRulesTest, PriceIsZeroWithoutAMatchingPeriod) {
  const StorePlan plan = planWith({period("reset_price", 800)});
  // With no period chosen there is no price, even though the plan has an entry that could have
  // been taken.
  EXPECT_EQ(ShopRules::charge(plan, std::nullopt, std::nullopt, 100).price, 0);
  // A key the plan does not list counts as 0 as well, and a balance of 100 does not push the
  // payable amount below that.
  EXPECT_EQ(ShopRules::charge(plan, u("year_price"), std::nullopt, 100).payable, 0);
  // The plan has an entry, but a reset price is nothing one can subscribe to, so it is left out
  // just as if the plan had no periods.
  EXPECT_TRUE(ShopRules::purchasablePeriods(plan).isEmpty());
  EXPECT_TRUE(ShopRules::purchasablePeriods(StorePlan{}).isEmpty());
}

TEST_F(ShopRulesTest, StatusClassesAndChipColours) {
  struct Case {
    std::optional<qint64> status;
    // The classes overlap: waiting covers unpaid orders and also status 1, which is paid but not
    // yet finished.
    bool awaiting, paid, closed, waiting;
    QColor colour;
  };
  // An absent status behaves exactly like 0. Numbers outside 0 to 4 belong to no class and take
  // the neutral colour, so an unfamiliar status is neither offered for payment nor shown as paid.
  const Case cases[] = {
      {std::nullopt, true, false, false, true, Theme::danger()},
      {0, true, false, false, true, Theme::danger()},
      {1, false, true, false, true, Theme::good()},
      {2, false, false, true, false, Theme::secondary()},
      {3, false, true, false, false, Theme::good()},
      {4, false, true, false, false, Theme::good()},
      {7, false, false, false, false, Theme::secondary()},
      {-1, false, false, false, false, Theme::secondary()},
  };
  for (const Case& c : cases) {
    const QString name = c.status ? QString::number(*c.status) : u("absent");
    EXPECT_EQ(ShopRules::awaitingPayment(c.status), c.awaiting) << name.toStdString();
    EXPECT_EQ(ShopRules::paid(c.status), c.paid) << name.toStdString();
    EXPECT_EQ(ShopRules::closed(c.status), c.closed) << name.toStdString();
    EXPECT_EQ(ShopRules::waiting(c.status), c.waiting) << name.toStdString();
    // The rule returns something to call for the colour, not the colour itself, hence the second
    // pair of brackets.
    EXPECT_EQ(ShopRules::statusColor(c.status)(), c.colour) << name.toStdString();
  }
  Order unknown;
  unknown.status = 9;
  EXPECT_EQ(ShopRules::statusText(unknown), u("未知"));
  EXPECT_EQ(ShopRules::statusText(Order{}), u("待支付"));
}

TEST_F(ShopRulesTest, PlanCardDescriptionAndButton) {
  // Content is shown as HTML only when features are present too, and the feature lines are then
  // empty so that the card does not describe the plan twice.
  StorePlan html = planWith({period("month_price", 3000)});
  html.content = u("<p>Fast</p>");
  html.features = QList<QString>{u("a")};
  EXPECT_TRUE(ShopRules::showsHTML(html));
  EXPECT_TRUE(ShopRules::featureLines(html).isEmpty());

  StorePlan generated = html;
  // Takes the features away and keeps the content. The card now falls back to lines made from the
  // traffic and the number of devices.
  generated.features.reset();
  generated.traffic_gb = 200;
  generated.devices = 3;
  EXPECT_FALSE(ShopRules::showsHTML(generated)) << "content without features shows generated lines";
  EXPECT_EQ(ShopRules::featureLines(generated),
            (QStringList{u("流量 200 GB"), u("同时在线 3 台设备")}));
  // A traffic of 0 drops its line altogether, so no card promises 0 GB.
  generated.traffic_gb = 0;
  EXPECT_EQ(ShopRules::featureLines(generated), QStringList{u("同时在线 3 台设备")});

  StorePlan blank = html;
  // White space alone counts as no content, which brings the feature list back.
  blank.content = u(" \n\t ");
  EXPECT_FALSE(ShopRules::showsHTML(blank));
  QList<QString> nine;
  // One more than a card shows: the first eight are kept and the ninth is cut.
  for (int i = 1; i <= 9; ++i) nine.append(QString::number(i));
  blank.features = nine;
  EXPECT_EQ(ShopRules::featureLines(blank).size(), 8);
  EXPECT_EQ(ShopRules::featureLines(blank).last(), u("8"));

  struct Case {
    const char* name;
    bool priced;
    std::optional<bool> current, renew, soldOut;
    const char* title;
    bool enabled;
  };
  // Sold out is decided before current, and on a current plan an absent renew flag counts as off.
  // The last row shows that title and state are separate: a plan with only a reset price keeps the
  // ordinary title, but its button is disabled.
  const Case cases[] = {
      {"another plan", true, std::nullopt, std::nullopt, std::nullopt, "选择套餐", true},
      {"current and renewable", true, true, true, std::nullopt, "续费", true},
      {"current, renewal absent", true, true, std::nullopt, std::nullopt, "不可续费", false},
      {"current, renewal off", true, true, false, false, "不可续费", false},
      {"sold out beats current", true, true, true, true, "已售罄", false},
      {"only a reset price", false, std::nullopt, std::nullopt, std::nullopt, "选择套餐", false},
  };
  for (const Case& c : cases) {
    StorePlan plan = c.priced ? planWith({period("reset_price", 1), period("month_price", 1)})
                              : planWith({period("reset_price", 1)});
    plan.current = c.current;
    plan.renew = c.renew;
    plan.sold_out = c.soldOut;
    EXPECT_EQ(ShopRules::actionTitle(plan), u(c.title)) << c.name;
    EXPECT_EQ(ShopRules::actionEnabled(plan), c.enabled) << c.name;
  }
}

TEST_F(ShopRulesTest, RenewalPicksTheFirstCurrentRenewablePlanWithAPeriod) {
  // Current and renewable, yet with nothing but a reset price there is no period to renew for.
  StorePlan resetOnly = planWith({period("reset_price", 1)});
  resetOnly.id = 1;
  resetOnly.current = resetOnly.renew = true;
  // Has a period to sell but is sold out, which rules it out in spite of both flags.
  StorePlan soldOut = planWith({period("month_price", 1)});
  soldOut.id = 2;
  soldOut.current = soldOut.renew = soldOut.sold_out = true;
  StorePlan good = planWith({period("month_price", 1)});
  good.id = 3;
  good.current = good.renew = true;
  // Two unsuitable plans stand in front, so taking the first current one would return id 1 and not
  // 3.
  EXPECT_EQ(ShopRules::renewablePlan({resetOnly, soldOut, good})->id, 3);
  EXPECT_FALSE(ShopRules::renewablePlan({resetOnly, soldOut}).has_value());
}

TEST_F(ShopRulesTest, TrafficResetIsOfferedFromEightyPercentWithAResetPrice) {
  // State, usage and total can each be absent, which the rule must tell apart from zero.
  const auto account = [](std::optional<QString> state, std::optional<qint64> used,
                          std::optional<qint64> total) {
    Account a;
    a.state = std::move(state);
    a.used = used;
    a.total = total;
    return std::optional<Account>(a);
  };
  StorePlan withPrice = planWith({period("reset_price", 800)});
  withPrice.current = true;
  StorePlan withoutPrice = planWith({period("month_price", 800)});
  withoutPrice.current = true;
  // An empty list, unlike no list at all, means that the plans are known and none is current. In
  // both cases the usage alone decides.
  const QList<StorePlan> none;
  struct Case {
    const char* name;
    std::optional<Account> account;
    std::optional<QList<StorePlan>> plans;
    bool offered;
  };
  // The limit is inclusive: 80 of 100 passes and 79 does not. A total of 0 needs its own refusal,
  // because 0 of 0 would pass a plain comparison of used × 100 with total × 80. A current plan
  // without a reset price refuses even at 100 %, as there would be nothing to order.
  const Case cases[] = {
      {"exactly 80 %", account(u("ok"), 80, 100), std::nullopt, true},
      {"just below", account(u("ok"), 79, 100), std::nullopt, false},
      {"an absent state passes", account(std::nullopt, 100, 100), std::nullopt, true},
      {"exhausted", account(u("exhausted"), 100, 100), std::nullopt, true},
      {"expired never", account(u("expired"), 100, 100), std::nullopt, false},
      {"no plan never", account(u("none"), 100, 100), std::nullopt, false},
      {"a total of 0", account(u("ok"), 0, 0), std::nullopt, false},
      {"no total", account(u("ok"), 10, std::nullopt), std::nullopt, false},
      {"no account", std::nullopt, std::nullopt, false},
      {"no current plan in the list", account(u("ok"), 90, 100), none, true},
      {"current plan with a reset price", account(u("ok"), 90, 100), QList<StorePlan>{withPrice},
       true},
      {"current plan without one", account(u("ok"), 100, 100), QList<StorePlan>{withoutPrice},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShopRules::canResetTraffic(c.account, c.plans), c.offered) << c.name;
}

TEST_F(ShopRulesTest, ResetIsFreeWhileMoreThanOneCycleRemains) {
  // January 31 is chosen because February has no such day: one month on is clamped to February 28,
  // two months on is March 31. The present is given in milliseconds, the expiry times in seconds.
  const qint64 now = QDateTime(QDate(2026, 1, 31), QTime(12, 0)).toMSecsSinceEpoch();
  const qint64 oneMonth = QDateTime(QDate(2026, 2, 28), QTime(12, 0)).toSecsSinceEpoch();
  const qint64 twoMonths = QDateTime(QDate(2026, 3, 31), QTime(12, 0)).toSecsSinceEpoch();
  struct Case {
    const char* name;
    std::optional<qint64> method;
    qint64 expiresAt;
    bool free;
  };
  // Exactly one cycle left still pays, and a single second more makes the reset free. Methods 2
  // and 3 and an absent method are given an expiry ten times as far from the epoch, so it is the
  // method and not the date that refuses them.
  const Case cases[] = {
      {"monthly, two months left", 1, twoMonths, true},
      {"monthly, exactly one month left", 1, oneMonth, false},
      {"monthly, a second more", 1, oneMonth + 1, true},
      {"yearly, two months left", 4, twoMonths, false},
      {"method 2 always pays", 2, twoMonths * 10, false},
      {"method 3 always pays", 3, twoMonths * 10, false},
      {"no method pays", std::nullopt, twoMonths * 10, false},
      {"no expiry pays", 1, 0, false},
  };
  for (const Case& c : cases) {
    // The method is first turned into a cycle length in months, and the expiry is then measured
    // against it. That is why two months left are enough for the monthly method but not for method
    // 4 with its 12 months.
    const int months = ShopRules::resetCycleMonths(c.method);
    EXPECT_EQ(ShopRules::freeReset(months, c.expiresAt, now), c.free) << c.name;
  }
  EXPECT_EQ(ShopRules::resetCycleMonths(4), 12);
}

TEST_F(ShopRulesTest, OnlyAnotherPlanOverAnActiveOneIsAPlanChange) {
  // The plan flag is optional here because an account that does not say whether it has a plan must
  // not count as having one.
  const auto account = [](const char* state, std::optional<bool> hasPlan) {
    Account a;
    a.state = u(state);
    a.has_plan = hasPlan;
    return std::optional<Account>(a);
  };
  // Its current flag stays absent, which the rule reads as a plan other than the user's own.
  StorePlan other;
  StorePlan current;
  current.current = true;
  EXPECT_TRUE(ShopRules::isPlanChange(account("ok", true), other));
  EXPECT_FALSE(ShopRules::isPlanChange(account("ok", true), current));
  EXPECT_FALSE(ShopRules::isPlanChange(account("expired", true), other));
  // An exhausted account still has its plan, but its state is not "ok", so buying another plan is
  // not treated as a change.
  EXPECT_FALSE(ShopRules::isPlanChange(account("exhausted", true), other));
  EXPECT_FALSE(ShopRules::isPlanChange(account("ok", std::nullopt), other));
  EXPECT_FALSE(ShopRules::isPlanChange(std::nullopt, other));
}

}  // namespace
