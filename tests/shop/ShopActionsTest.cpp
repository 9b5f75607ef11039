// The model's shop actions in virtual time against the stand-in core: the
// pending order, renewal, traffic reset, the cached order list and the
// follow-up after a plan change.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "harness/OverTheCap.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "shop/PendingOrders.h"
#include "shop/ShopActions.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

namespace shop_test {
namespace {

// Drives the shop's actions on a signed-in model whose requests are answered by scripted routes,
// then checks what came of them: recorded requests, page-cache entries, the page stack, dialogs
// and toasts. A test sets the routes it cares about, signs in, calls an action and lets the model
// rest, because replies arrive only as the event loop runs. Where sign-in may already have sent
// the same request, mark() is taken just before the action and only what follows is counted.
// Delays are crossed by stepping the virtual clock, so a wait of 4 s is checked to the millisecond
// without real time passing.
class ShopActionsTest : public ShopTest {
 protected:
  // Looked up through the model at each call, so a test keeps no reference of its own across a
  // sign-out or a new sign-in.
  ShopActions& actions() { return ShopActions::of(*model); }

  // The route has to be replaced before the reload, since the model goes on using the account it
  // loaded earlier until it asks again.
  void useAccount(const QByteArray& json) {
    routes.json("GET /v1/account", json);
    run(model->reloadAccount());
  }

  // Confirms the open confirmation dialog as the user would.
  void confirmDialog() {
    auto dialog = buildDialog<ShopConfirmDialog>();
    ASSERT_TRUE(dialog);
    dialog->confirm();
    rest();
  }
};

TEST_F(ShopActionsTest, PendingOrderIsTheFirstUnpaidOrderOfTheCachedList) {
  startSignedIn();
  EXPECT_FALSE(actions().pendingOrder()) << "nothing cached yet";
  // The paid order is passed over and two orders then qualify, one with no status and one with
  // status 0. The position in the list decides between them, so "bare" wins over "zero".
  cacheOrders("[" + order("paid", R"("status":3)") + "," + order("bare") + "," +
              order("zero", R"("status":0)") + "]");
  ASSERT_TRUE(actions().pendingOrder());
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"bare"_s)
      << "an order without a status awaits payment";
  // Status 2 is a closed order: a list with entries can still have nothing to pay.
  cacheOrders("[" + order("closed", R"("status":2)") + "]");
  EXPECT_FALSE(actions().pendingOrder());
  // Stored with another type, the entry reads as absent.
  model->setMemo(QStringLiteral("orders"), QStringList{QStringLiteral("x")});
  EXPECT_FALSE(actions().pendingOrder());
  EXPECT_FALSE(model->features.pendingOrder()) << "the slot is the same action";
}

TEST_F(ShopActionsTest, RenewalOpensTheCheckoutOfTheRenewablePlanAndKeepsTheList) {
  startSignedIn();
  const int before = mark();
  // Of the two fixture plans only plan 2 is both current and renewable. Its reset price comes
  // first in the list, so the checkout has to pass over that entry to arrive at month_price.
  actions().renew();
  rest();
  EXPECT_EQ(since(before).count(u"GET /v1/shop/plans"_s), 1)
      << "the live list, not the stored copy";
  auto checkout = buildTop<CheckoutPage>();
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->plan().id, 2);
  EXPECT_EQ(checkout->period(), u"month_price"_s) << "the reset price is no period";
  // The fetched list goes into the page cache whole, although the checkout needs just one of its
  // plans.
  EXPECT_EQ(model->memo<QList<StorePlan>>(u"plans"_s)->size(), 2);
}

TEST_F(ShopActionsTest, RenewalFallsBackToTheStore) {
  struct Case {
    const char* name;
    QByteArray account;
    std::optional<QByteArray> plans;  // none: the request fails
    // Live plan requests expected: 0 where the account alone rules renewal out, 1 where the list
    // has to be seen first.
    int requests;
  };
  // In the last case the plan is current and has a month price, so "renew":false is the one thing
  // that sends the user to the store.
  const Case cases[] = {
      {"renewal switched off", R"({"state":"ok","no_renew":true})", kPlans, 0},
      {"the list fails", R"({"state":"ok"})", std::nullopt, 1},
      {"a null list", R"({"state":"ok"})", QByteArray("null"), 1},
      {"no renewable plan", R"({"state":"ok"})",
       QByteArray(R"([{"id":2,"current":true,"renew":false,)"
                  R"("periods":[{"key":"month_price","amount":1}]}])"),
       1},
  };
  startSignedIn();
  // One sign-in serves all the cases, so each case replaces both the account and the plans route
  // and inherits neither from the one before.
  for (const Case& c : cases) {
    useAccount(c.account);
    if (c.plans) {
      routes.json("GET /v1/shop/plans", *c.plans);
    } else {
      routes.error("GET /v1/shop/plans", u"坏了"_s, QString(), 500);
    }
    // Leaves the store page that the previous case ended on; without this the page check would
    // hold even if renew() did nothing.
    model->navigate(Page::connect);
    // Taken after the account reload and the navigation, so that the count covers renew() alone.
    const int before = mark();
    actions().renew();
    rest();
    EXPECT_EQ(model->page(), Page::store) << c.name;
    EXPECT_TRUE(model->stack().isEmpty()) << c.name;
    EXPECT_EQ(since(before).count(u"GET /v1/shop/plans"_s), c.requests) << c.name;
    EXPECT_FALSE(model->toast()) << c.name << ": no message";
  }
}

TEST_F(ShopActionsTest, PaidResetAsksWithThePriceAndOpensTheCashier) {
  // 95 of 100 used is past the 80 % from which a reset is offered, and the expiry leaves no more
  // than one monthly cycle, so this reset has to be paid for.
  routes.json("GET /v1/account", R"({"state":"ok","used":95,"total":100,"expired_at":1700100000})");
  routes.json("POST /v1/shop/order", R"({"trade_no":"R-1"})");
  // The hyphen of the trade number is percent-encoded in the request target, so the route is
  // written with %2D to match it.
  routes.json("GET /v1/orders/detail?trade_no=R%2D1",
              order("R-1", R"("period":"reset_price","total":1200)"));
  startSignedIn();
  EXPECT_TRUE(actions().canResetTraffic()) << "no plans cached: the traffic rule decides";
  // No plans are cached yet, so the action fetches the list to learn the price: 1200 on the
  // current plan becomes ¥12.00 in the dialog.
  actions().resetTraffic();
  rest();
  auto dialog = buildDialog<ShopConfirmDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(model->dialogWidth(), 420);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_EQ(dialog->findChild<ShopDialogBody*>()->text(),
            u"重置费用 ¥12.00，支付后本周期已用流量清零。"_s);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), u"去支付"_s);
  EXPECT_EQ(count(u"POST /v1/shop/order"_s), 0) << "nothing is ordered before the user confirms";

  dialog->confirm();
  rest();
  // A reset is ordered like a purchase of the current plan, with reset_price in place of a
  // purchase period.
  EXPECT_EQ(lastBody(u"/v1/shop/order"_s),
            (QJsonObject{{"plan_id", 2}, {"period", "reset_price"}, {"coupon", ""}}));
  EXPECT_FALSE(model->dialog()) << "success closes the dialog";
  // The route must be in place before the cashier's view is built, as building that view leads to
  // the checkout request with no further press of a button.
  routes.json("POST /v1/orders/checkout", R"({"url":"https://pay.example.com/R-1"})");
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  rest();
  EXPECT_EQ(cashier->tradeNo(), u"R-1"_s);
  EXPECT_EQ(cashier->method(), 7) << "no method chosen: the first of the list";
  EXPECT_EQ(lastBody(u"/v1/orders/checkout"_s), (QJsonObject{{"trade_no", "R-1"}, {"method", 7}}))
      << "the reset is paid at once";
  EXPECT_EQ(opened, QStringList{u"https://pay.example.com/R-1"_s});
}

TEST_F(ShopActionsTest, FreeEarlyResetTakesEffectAtOnce) {
  // Two months of validity left on a monthly reset cycle.
  const qint64 expiry =
      QDateTime::fromMSecsSinceEpoch(clock.nowMs()).addMonths(2).toSecsSinceEpoch();
  // The expiry is reckoned from the virtual clock, so two months remain whatever time the clock
  // starts at. That is more than the current plan's one-month cycle, which makes the reset free.
  // An exhausted account may still reset.
  routes.json("GET /v1/account",
              QByteArray(R"({"state":"exhausted","used":100,"total":100,"expired_at":)") +
                  QByteArray::number(expiry) + "}");
  // The reply has no trade number, only the word that the reset is done, so there is no order for
  // a cashier to collect.
  routes.json("POST /v1/shop/order", R"({"reset_direct":true})");
  startSignedIn();
  cacheOrders("[" + order("old", R"("status":3)") + "]");
  actions().resetTraffic();
  rest();
  auto dialog = buildDialog<ShopConfirmDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<ShopDialogBody*>()->text(),
            u"剩余有效期超过一个重置周期，本次可免费提前重置：已用流量清零，有效期扣除 1 个月。"_s);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), u"免费重置"_s);
  dialog->confirm();
  rest();
  EXPECT_EQ(model->toast(), u"流量已重置，正在同步节点"_s);
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1) << "the follow-up ran";
  EXPECT_TRUE(model->stack().isEmpty()) << "no cashier";
  // Reaches the first node refresh of the follow-up, the same one that a plan change gets 4 s
  // later.
  step(4000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
}

TEST_F(ShopActionsTest, ResetWithoutAPriceOrAListOnlyReports) {
  // 95 % passes the usage rule, so in both halves below it is the plan list that stops the reset.
  routes.json("GET /v1/account", R"({"state":"ok","used":95,"total":100})");
  startSignedIn();

  routes.error("GET /v1/shop/plans", u"登录已失效"_s, u"auth"_s, 401);
  actions().resetTraffic();
  rest();
  EXPECT_EQ(model->toast(), u"登录已失效"_s);
  EXPECT_EQ(model->phase(), AppModel::Phase::main) << "a failed list does not end the sign-in";
  EXPECT_FALSE(model->dialog());

  // The current plan sells a month but has no reset_price entry, so there is no amount to ask for
  // and the action ends in a message instead of a dialog.
  routes.json("GET /v1/shop/plans",
              R"([{"id":2,"current":true,"periods":[{"key":"month_price","amount":1}]}])");
  actions().resetTraffic();
  rest();
  EXPECT_EQ(model->toast(), u"当前套餐不支持重置流量"_s);
  EXPECT_FALSE(model->dialog());
}

TEST_F(ShopActionsTest, FailedResetOrderStaysInTheDialog) {
  routes.json("GET /v1/account", R"({"state":"ok","used":95,"total":100})");
  // The account's 95 % satisfies the model's own rule, so the refusal comes from the core's reply
  // alone.
  routes.error("POST /v1/shop/order", u"已用流量达到 80% 后才能重置。"_s, QString());
  startSignedIn();
  actions().resetTraffic();
  rest();
  auto dialog = buildDialog<ShopConfirmDialog>();
  ASSERT_TRUE(dialog);
  dialog->confirm();
  rest();
  // The dialog stays open and shows the reply's text itself, which leaves the user where the
  // attempt was made.
  EXPECT_TRUE(model->dialog());
  EXPECT_EQ(dialog->error(), u"已用流量达到 80% 后才能重置。"_s);
  EXPECT_TRUE(model->stack().isEmpty());
}

TEST_F(ShopActionsTest, RefreshKeepsTheCachedOrdersFreshAndStaysSilent) {
  startSignedIn();
  // The two replies carry different trade numbers, so the pending order tells which of them was
  // stored last. In the live list "live" is paid, which leaves "next" as the pending one.
  routes.json("GET /v1/orders?cached=1", "[" + order("stored") + "]");
  routes.json("GET /v1/orders", "[" + order("live", R"("status":3)") + "," + order("next") + "]");
  int announcements = 0;
  QObject::connect(model.get(), &AppModel::changed, [&announcements] { ++announcements; });
  // Not forced, but with nothing cached there is no fresh entry to rely on, so both the stored
  // copy and the live list are asked for.
  actions().refreshPendingOrder(false);
  rest();
  EXPECT_EQ(count(u"GET /v1/orders?cached=1"_s), 1);
  ASSERT_TRUE(actions().pendingOrder());
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"next"_s);
  EXPECT_GE(announcements, 2) << "the stored copy and the live list are each announced";

  const int before = mark();
  const auto kept = model->memo<PendingOrders>(u"orders"_s);
  ASSERT_TRUE(kept);
  // Stores the same content again with a time 300,000 ms back, which puts the entry exactly on the
  // limit of freshness.
  model->setMemo(u"orders"_s, *kept, model->now() - 300'000);
  actions().refreshPendingOrder(false);
  rest();
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 0) << "300 s old still counts as fresh";
  actions().refreshPendingOrder(true);
  rest();
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 1) << "forced";

  routes.error("GET /v1/orders", u"登录已失效"_s, u"auth"_s, 401);
  // Forced, because the entry has just been renewed and an ordinary refresh would not reach the
  // failing route.
  actions().refreshPendingOrder(true);
  rest();
  EXPECT_EQ(model->phase(), AppModel::Phase::main) << "a background refresh never ends the sign-in";
  EXPECT_FALSE(model->toast());
  ASSERT_TRUE(actions().pendingOrder()) << "the entry stays";
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"next"_s);
}

// The home screen and the account page need the pending order, not the
// list: the refresh keeps that order (and the one the watch follows) and
// frees the rest where it was decoded. A whole list that the order list
// page keeps stays whole.
TEST_F(ShopActionsTest, TheRefreshKeepsOnlyThePendingAndTheWatchedOrder) {
  startSignedIn();
  // Both "waiting" and "later" are unpaid behind 500 paid orders. Only the first unpaid one is
  // kept, so 502 decoded orders shrink to a single entry.
  QByteArray many = "[";
  for (int i = 0; i < 500; ++i) many += order(u"paid-%1"_s.arg(i), R"("status":3)") + ",";
  many += order("waiting") + "," + order("later") + "]";
  routes.json("GET /v1/orders", many);
  actions().refreshPendingOrder(false);
  rest();
  auto kept = model->memo<PendingOrders>(u"orders"_s);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->kept.size(), 1);
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"waiting"_s);

  // The watched order turns paid: it is kept with its new status, so that
  // the payment made elsewhere is seen.
  routes.json("GET /v1/orders", "[" + order("paid-0", R"("status":3)") + "," +
                                    order("waiting", R"("status":3)") + "," + order("later") + "]");
  // Forced, since the entry stored a moment ago is still fresh.
  actions().refreshPendingOrder(true);
  rest();
  kept = model->memo<PendingOrders>(u"orders"_s);
  ASSERT_TRUE(kept);
  QStringList numbers;
  for (const Order& order : kept->kept) numbers << order.trade_no;
  // "waiting" stays because it was the one being watched and "later" because it is now the first
  // unpaid order. "paid-0" is neither and is dropped. The order of the reply is preserved.
  EXPECT_EQ(numbers, (QStringList{u"waiting"_s, u"later"_s}));
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"later"_s);

  // The order list page's whole list stays whole.
  const QByteArray two = "[" + order("a", R"("status":3)") + "," + order("b") + "]";
  // 400,000 ms is past the 300,000 ms limit, so the refresh below asks without being forced.
  cacheOrders(two, model->now() - 400'000);
  routes.json("GET /v1/orders", two);
  actions().refreshPendingOrder(false);
  rest();
  // The entry is read back as a full list, not as PendingOrders: the refresh keeps the form it
  // finds. The paid order "a" would be missing from the short form, so the size of 2 shows the
  // difference.
  const auto whole = model->memo<QList<Order>>(u"orders"_s);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 2);
  EXPECT_EQ(actions().pendingOrder()->trade_no, u"b"_s);
}

// Orders past the reply cap: the home screen's visits and the account
// page's ask once, and the banner shows nothing.
TEST_F(ShopActionsTest, OrdersOverTheCapAreAskedForOnceByTheHomeScreensVisits) {
  startSignedIn();
  routes.set("GET /v1/orders", overTheCap());
  // Four visits 30 s apart stay well within the 300 s for which an answer counts as fresh. The
  // oversized reply has to be remembered like an answer, or each visit would send the live request
  // again.
  for (int visit = 0; visit < 4; ++visit) {
    actions().refreshPendingOrder(false);
    rest();
    step(30'000);
  }
  EXPECT_EQ(count(u"GET /v1/orders"_s), 1);
  EXPECT_FALSE(actions().pendingOrder());
  EXPECT_FALSE(model->toast());
}

TEST_F(ShopActionsTest, LateOrdersOfAnEndedSignInAreDropped) {
  startSignedIn();
  ScriptedReply slow = ScriptedReply::json("[" + order("old-user") + "]");
  // The delay keeps the request in flight while the sign-out runs. For the same reason no rest()
  // follows the refresh, as it could let the reply land first.
  slow.delay = std::chrono::milliseconds(300);
  routes.set("GET /v1/orders", slow);
  actions().refreshPendingOrder(true);
  run(model->logout());
  // The new sign-in gets an empty list, so an order found afterwards could only have come from the
  // old user's reply.
  routes.json("GET /v1/orders", "[]");
  routes.json("GET /v1/hello", R"({"logged_in":true})");
  run(model->showMain());
  rest();
  EXPECT_FALSE(model->memo<QList<Order>>(u"orders"_s))
      << "the old user's list never reaches the new sign-in";
  // Reading through the action also covers the short form that a refresh stores, which the typed
  // read above does not see.
  EXPECT_FALSE(actions().pendingOrder());
}

TEST_F(ShopActionsTest, OutsideMainTheOrdersAreNotAskedFor) {
  // Before a sign-in, and once it has ended (a page built while the sign-in
  // screen comes up), the order list belongs to nobody.
  for (const bool signedOut : {false, true}) {
    // The pass without a sign-in has to come first, because the model starts out in that state and
    // the other pass signs in.
    if (signedOut) {
      startSignedIn();
      run(model->logout());
    } else {
      model->setMemo(u"orders"_s, QList<Order>{});  // left over, as a view would find it
    }
    const int before = mark();
    int announcements = 0;
    const QMetaObject::Connection counting =
        QObject::connect(model.get(), &AppModel::changed, [&announcements] { ++announcements; });
    actions().refreshPendingOrder(true);
    rest();
    // The lambda counts into a variable of this loop pass while the model lives on into the next,
    // so the connection must end here.
    QObject::disconnect(counting);
    EXPECT_TRUE(since(before).isEmpty()) << signedOut;
    EXPECT_EQ(announcements, 0) << signedOut << ": it returns at once";
  }
}

TEST_F(ShopActionsTest, PlanChangeReloadsAtOnceAndRefreshesNodesAt4And15Seconds) {
  startSignedIn();
  cacheOrders("[" + order("a") + "]");
  // Plans and invite entries are planted so that there is something for the plan change to make
  // stale.
  model->setMemo(u"plans"_s, QList<StorePlan>{StorePlan{}});
  model->setMemo(u"invite"_s, 1);
  const int before = mark();
  actions().afterPlanChange();
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1) << "stored as a 64-bit count";
  // Checked before rest(), so the entries are already marked when afterPlanChange() returns and
  // not by some later step.
  for (const char* key : {"orders", "plans", "invite"}) {
    EXPECT_GT(model->memoAge(QString::fromLatin1(key)), 1e9) << key << " is stale";
  }
  rest();
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 1);
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 1) << "the orders are forced";
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);

  // Stepping 3999 ms and then 1 ms pins the first pass to 4 s exactly. The second is pinned the
  // same way: 4000 + 10,999 + 1 = 15,000 ms.
  step(3999);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);
  step(1);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
  EXPECT_FALSE(model->hasMemo(u"plans"_s)) << "the store reloads its plans";
  // One reload came at once and one with the node pass, which brings the total to two.
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 2);
  step(10'999);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
  step(1);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2);
  step(60'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2) << "two passes, no more";
}

TEST_F(ShopActionsTest, ANewerPlanChangeOwnsTheFollowUp) {
  startSignedIn();
  actions().afterPlanChange();
  rest();
  step(2000);
  // The second change is made at 2 s, so its own passes fall due at 6 s and 17 s.
  actions().afterPlanChange();
  rest();
  step(2000);  // the first change's pass at 4 s finds a newer change
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);
  step(2000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
  // Runs from 6 s to 17 s and so also crosses the first change's 15 s pass. A total of 2 shows
  // that this one does not run either.
  step(11'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2);
  step(30'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2);
}

TEST_F(ShopActionsTest, SignOutInMidSleepEndsTheFollowUp) {
  startSignedIn();
  actions().afterPlanChange();
  rest();
  step(1000);
  run(model->logout());
  // A new sign-in with its own first plan change stores the same count.
  run(model->showMain());
  rest();
  // The count is 1 again, just as under the old sign-in, so comparing counts could not tell the
  // two follow-ups apart. The sign-out itself has to end the old one.
  actions().afterPlanChange();
  rest();
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1);
  step(3000);  // the old follow-up's pass falls due
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);
  step(1000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1) << "only the new sign-in's follow-up refreshes";
  // Crosses the old follow-up's 15 s mark as well, and the total still grows by one only.
  step(11'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2);
}

TEST_F(ShopActionsTest, FailedNodeUpdateStillReloadsAccountAndPlans) {
  routes.error("POST /v1/nodes/update", u"更新失败"_s, QString(), 500);
  startSignedIn();
  actions().afterPlanChange();
  rest();
  // Planted after the immediate reload has settled, so its removal can be put down to the pass at
  // 4 s.
  model->setMemo(u"plans"_s, QList<StorePlan>{});
  const int before = mark();
  step(4000);
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 1);
  EXPECT_FALSE(model->hasMemo(u"plans"_s));
  EXPECT_FALSE(model->toast()) << "the follow-up is silent";
}

}  // namespace
}  // namespace shop_test
