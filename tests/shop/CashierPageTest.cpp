// The cashier: loading and settling an order, the automatic payment, the
// waiting loop and its stop rules, the manual check and cancelling.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "shop/CashierPage.h"
#include "shop/OrderDetailPage.h"
#include "shop/OrdersPage.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/rows/KeyValueRow.h"

namespace shop_test {
namespace {

// The hyphen of T-1 stands as %2D here because routes and counts are matched against the request
// target in its encoded form.
const QString kDetail = u"GET /v1/orders/detail?trade_no=T%2D1"_s;
const QString kStatus = u"GET /v1/orders/status?trade_no=T%2D1"_s;

// Tests script the answers first, then open a page and move the clock with step(). A route set
// later answers the next request, which is how an order becomes paid or closed while a page is
// waiting.
class CashierPageTest : public ShopTest {
 protected:
  // The starting point is an unpaid order: status 0 in both the details and the check, and a
  // checkout that answers with a web address. A test overrides just the route it is about, and
  // must do so before open() when the first load or the automatic payment depends on it.
  CashierPageTest() {
    routes.json(kDetail, order("T-1", R"("status":0)"));
    routes.json(kStatus, R"({"status":0})");
    routes.json("POST /v1/orders/checkout", R"({"url":"https://pay.example.com/T-1"})");
    routes.json("POST /v1/orders/cancel", "{}");
  }

  // The cashier as the top sub-page; the model's stack decides where a paid
  // or closed order leads.
  std::unique_ptr<CashierPage> open(bool autoPay, qint64 method = -1) {
    // The page goes through the model's stack, not straight to a constructor, since leaving the
    // cashier replaces or removes its stack entry. A method of -1 means none was chosen
    // beforehand. rest() lets the load and any automatic payment finish, so callers see the
    // settled page.
    model->push(CashierPage::factory(*model, u"T-1"_s, autoPay, method));
    auto page = buildTop<CashierPage>();
    rest();
    return page;
  }

  // This counts from the start of the test and over all pages opened in it, so later expectations
  // include the earlier checks.
  int statusChecks() const { return count(kStatus); }
};

// This follows the whole paid route: checkout, browser, waiting, then the order list and the work
// that follows a plan change.
TEST_F(CashierPageTest, PurchasePaidInTheBrowserLeadsToTheOrderList) {
  startSignedIn();
  auto page = open(true, 9);
  EXPECT_EQ(lastBody(u"/v1/orders/checkout"_s), (QJsonObject{{"trade_no", "T-1"}, {"method", 9}}));
  EXPECT_EQ(opened, QStringList{u"https://pay.example.com/T-1"_s});
  EXPECT_EQ(model->toast(), u"完成付款后回到这里，将自动查询结果"_s);
  EXPECT_TRUE(page->launched());
  EXPECT_TRUE(page->polling());
  EXPECT_EQ(page->payTitle(), u"重新打开支付 ¥25.00"_s);
  EXPECT_EQ(page->note(), u"正在等待支付结果，完成付款后会自动更新套餐与节点。"_s);
  EXPECT_EQ(page->chipText(), u"等待付款结果"_s);
  ASSERT_TRUE(page->parts().check) << "the manual check appears once the page is open";

  // 9999 ms and then 1 ms pin the first check to exactly 10 000 ms after the payment page opened;
  // there is no check right at the start.
  step(9999);
  EXPECT_EQ(statusChecks(), 0);
  step(1);
  EXPECT_EQ(statusChecks(), 1);
  routes.json(kStatus, R"({"status":1})");
  // Signing in already read the account, so only requests after this mark show the reload that the
  // payment causes.
  const int before = mark();
  step(10'000);
  EXPECT_EQ(model->toast(), u"支付成功，正在同步套餐与节点"_s);
  EXPECT_EQ(model->page(), Page::account);
  // The order list takes the cashier's entry, so going back cannot lead to a paid order's cashier.
  ASSERT_EQ(model->stack().size(), 1);
  EXPECT_TRUE(buildTop<OrdersPage>());
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1);
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 1);
  // The node update comes some time after the payment and just once.
  step(4000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
}

// With a total of 0 and 2500 cents taken from the balance there is nothing to pay online. Paying
// would spend the balance without a further question, so autoPay is ignored until the button is
// clicked.
TEST_F(CashierPageTest, OrderPaidFromTheBalanceWaitsForTheUsersWord) {
  startSignedIn();
  routes.json(kDetail, order("T-1", R"("total":0,"balance":2500)"));
  routes.json("GET /v1/shop/payment-methods", "[]");
  routes.json("POST /v1/orders/checkout", R"({"paid":true})");
  auto page = open(true);
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 0) << "never paid automatically";
  EXPECT_TRUE(page->isFree());
  EXPECT_EQ(page->payTitle(), u"确认余额支付"_s);
  EXPECT_EQ(page->chipText(), u"确认支付"_s);
  EXPECT_EQ(page->note(), u"确认后将从账户余额扣除 ¥25.00，套餐立即开通，无需跳转支付页面。"_s);
  EXPECT_TRUE(page->parts().rows.contains(u"付款方式 余额支付"_s));
  ASSERT_TRUE(page->parts().pay->isEnabled()) << "no method needed";
  page->parts().pay->click();
  rest();
  // The method stays -1, as no method is needed. The answer has "paid" and no address, so the page
  // leaves without a browser or a wait.
  EXPECT_EQ(lastBody(u"/v1/orders/checkout"_s), (QJsonObject{{"trade_no", "T-1"}, {"method", -1}}));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(model->page(), Page::account);
  EXPECT_EQ(model->toast(), u"支付成功，正在同步套餐与节点"_s);
}

// The loaded details alone decide here: 1, 3 and 4 count as paid, while 2 and the unknown 5 lead
// to the order's details. Neither way may start a checkout, although autoPay is on.
TEST_F(CashierPageTest, AnOrderAlreadySettledLeavesAtOnce) {
  struct Case {
    const char* name;
    QByteArray status;
    bool paid;
  };
  const Case cases[] = {
      {"activating", R"("status":1)", true}, {"completed", R"("status":3)", true},
      {"credited", R"("status":4)", true},   {"cancelled", R"("status":2)", false},
      {"unknown", R"("status":5)", false},
  };
  startSignedIn();
  for (const Case& c : cases) {
    routes.json(kDetail, order("T-1", c.status));
    // A paid case ends on the account page, so each case starts again from the store; otherwise
    // the page expectations could pass on what the case before left behind.
    model->navigate(Page::store);
    step(3000);  // the last toast has gone
    auto page = open(true, 7);
    EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 0) << c.name;
    if (c.paid) {
      EXPECT_EQ(model->page(), Page::account) << c.name;
      EXPECT_TRUE(model->toast()) << c.name;
    } else {
      EXPECT_EQ(model->page(), Page::store) << c.name;
      EXPECT_TRUE(buildTop<OrderDetailPage>()) << c.name;
      EXPECT_FALSE(model->toast()) << c.name << ": silently";
    }
  }
}

// Status 2 ends the loop at its first check. The 60 seconds after it would have room for six more
// checks, so a total of 1 proves that the loop is over.
TEST_F(CashierPageTest, WaitingEndsWhenTheOrderIsClosed) {
  auto page = open(true, 7);
  routes.json(kStatus, R"({"status":2})");
  step(10'000);
  EXPECT_EQ(model->toast(), u"此订单已关闭"_s);
  EXPECT_TRUE(buildTop<OrderDetailPage>());
  step(60'000);
  EXPECT_EQ(statusChecks(), 1);
}

TEST_F(CashierPageTest, WaitingStopsAfter180ChecksAndPayingAgainStartsAfresh) {
  // Not signed in: no poll runs beside the half hour of waiting.
  auto page = open(true, 7);
  routes.error(kStatus, u"暂时无法查询"_s, QString(), 500);
  // Each of these 100 checks fails, yet the loop goes on and stays silent; a failure is reported
  // only by a manual check.
  step(100 * CashierPage::kCheckMs);
  EXPECT_EQ(statusChecks(), 100);
  EXPECT_FALSE(model->toast()) << "a failed check changes nothing";
  routes.json(kStatus, R"({"status":0})");

  ASSERT_TRUE(page->parts().pay->text().startsWith(u"重新打开支付"_s));
  page->parts().pay->click();  // a new loop with a fresh count
  rest();
  EXPECT_EQ(page->pollGeneration(), 2);
  // Half an interval moves the clock between two checks, so the counts below do not depend on
  // which side of a check the step ends. 179.5 intervals give 179 checks, and 100 + 179 = 279.
  step(5000);
  step(179 * CashierPage::kCheckMs);
  EXPECT_EQ(statusChecks(), 279) << "the old loop ended: one check every 10 s";
  EXPECT_TRUE(page->polling());
  // The 180th check of the new loop falls in this step: 100 + 180 = 280. The 100 checks of the
  // first loop do not count towards the new limit.
  step(CashierPage::kCheckMs);
  EXPECT_EQ(statusChecks(), 280);
  EXPECT_FALSE(page->polling());
  EXPECT_EQ(page->note(), u"已在浏览器中打开支付页面，付款后回到这里即可。"_s);
  ASSERT_TRUE(page->parts().check) << "the manual check stays";
  step(60'000);
  EXPECT_EQ(statusChecks(), 280);
}

// The loop sleeps between checks and may wake after its page was destroyed. It must then end
// without sending a request or touching the page.
TEST_F(CashierPageTest, APageLeftInMidSleepChecksNoMore) {
  auto page = open(true, 7);
  step(10'000);
  ASSERT_EQ(statusChecks(), 1);
  // Five seconds into the second interval the loop is asleep, with its next check still due.
  step(5000);
  page.reset();
  step(60'000);
  EXPECT_EQ(statusChecks(), 1);

  // Going back removes the page the same way.
  auto again = open(true, 7);
  model->back();
  again.reset();
  step(60'000);
  EXPECT_EQ(statusChecks(), 1);
}

// The page object outlives the sign-out here, so the loop has to notice the end of the session by
// itself.
TEST_F(CashierPageTest, SignOutInMidSleepEndsTheWait) {
  startSignedIn();
  auto page = open(true, 7);
  step(10'000);
  ASSERT_EQ(statusChecks(), 1);
  step(5000);
  run(model->logout());
  // A paid answer is now ready; if a check still ran, it would lead to the account page.
  routes.json(kStatus, R"({"status":3})");
  step(30'000);
  EXPECT_EQ(statusChecks(), 1);
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_NE(model->page(), Page::account) << "a late payment leads nowhere";
}

// poll(true) is the user's own check and reports each result in a toast, even that nothing has
// changed.
TEST_F(CashierPageTest, ManualCheckReportsWhatItFinds) {
  startSignedIn();
  auto page = open(false);
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 0) << "without automatic payment";
  EXPECT_EQ(page->payTitle(), u"去支付 ¥25.00"_s);
  EXPECT_EQ(page->note(), u"点击“去支付”将在浏览器中打开支付页面。"_s);
  EXPECT_FALSE(page->parts().check);

  // The check button does not exist before the payment page was opened, so the test calls poll()
  // directly.
  Tasks::spawn(page->poll(true));
  rest();
  EXPECT_EQ(model->toast(), u"尚未收到付款结果，请稍后再查询"_s);
  // An "auth" failure does not end the session here, unlike the same failure while the order is
  // loaded.
  routes.error(kStatus, u"登录已失效"_s, u"auth"_s, 401);
  Tasks::spawn(page->poll(true));
  rest();
  EXPECT_EQ(model->toast(), u"登录已失效"_s);
  EXPECT_EQ(model->phase(), AppModel::Phase::main) << "only a toast";
}

// The address comes from the answer, and only web addresses go to the browser. A file address is
// dropped, but the checkout itself succeeded, so the wait starts as usual.
TEST_F(CashierPageTest, OnlyWebPaymentPagesOpen) {
  routes.json("POST /v1/orders/checkout", R"({"url":"file:///etc/passwd"})");
  auto page = open(true, 7);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(page->launched()) << "the page still waits for the payment";

  // An answer with neither an address nor "paid" is treated the same way: nothing opens, and a
  // second wait replaces the first.
  routes.json("POST /v1/orders/checkout", "{}");
  Tasks::spawn(page->pay());
  rest();
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(page->pollGeneration(), 2);
  EXPECT_EQ(model->toast(), u"完成付款后回到这里，将自动查询结果"_s);
}

// A null list counts as no methods. As this order has something to pay, the button is disabled and
// autoPay does nothing; the row falls back to a general name.
TEST_F(CashierPageTest, NoMethodNoAutomaticPayment) {
  routes.json("GET /v1/shop/payment-methods", "null");
  auto page = open(true);
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 0);
  EXPECT_FALSE(page->parts().pay->isEnabled());
  EXPECT_TRUE(page->parts().rows.contains(u"付款方式 在线支付"_s));
}

// A failed checkout must clear the paying state and leave launched() false, or the button would
// stay blocked or offer to reopen a page that never opened.
TEST_F(CashierPageTest, FailedCheckoutIsAToastAndThePageStaysUsable) {
  startSignedIn();
  routes.error("POST /v1/orders/checkout", u"支付通道维护中"_s, QString());
  auto page = open(true, 7);
  EXPECT_EQ(model->toast(), u"支付通道维护中"_s);
  EXPECT_FALSE(page->launched());
  EXPECT_FALSE(page->paying());
  EXPECT_TRUE(page->parts().pay->isEnabled());
}

// Total and bonus add up to the credit: 10000 + 1000 = 11000 cents, shown as ¥110.00. The 300
// cents from the balance have a row of their own.
TEST_F(CashierPageTest, TopUpShowsWhatIsCreditedAndSkipsThePlanFollowUp) {
  startSignedIn();
  routes.json(kDetail,
              order("T-1", R"("period":"deposit","total":10000,"bonus":1000,"balance":300)"));
  auto page = open(false);
  EXPECT_TRUE(page->parts().rows.contains(u"到账金额 ¥110.00（含赠送 ¥10.00）"_s));
  EXPECT_TRUE(page->parts().rows.contains(u"余额抵扣 − ¥3.00"_s));
  EXPECT_TRUE(page->parts().rows.contains(u"订单编号 T-1"_s));
  routes.json(kStatus, R"({"status":3})");
  Tasks::spawn(page->poll(false));
  rest();
  EXPECT_EQ(model->toast(), u"充值成功，余额已更新"_s);
  EXPECT_FALSE(model->memo<qint64>(u"planChange"_s));
  // A plan purchase has asked for its node update within 4 seconds, so 20 seconds are enough to
  // show that a top-up asks for none.
  step(20'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);
}

// With a single method there is no choice to make, so no tiles are built.
TEST_F(CashierPageTest, MethodTilesShowFromTwoMethods) {
  auto page = open(false);
  ASSERT_EQ(page->parts().methods.size(), 2);
  page->parts().methods[1]->click();
  rest();
  EXPECT_EQ(page->method(), 9);
  EXPECT_TRUE(page->parts().rows.contains(u"付款方式 Card"_s));
  routes.json("GET /v1/shop/payment-methods", R"([{"id":7,"name":"Alipay"}])");
  auto single = open(false);
  EXPECT_TRUE(single->parts().methods.isEmpty());
}

// Cancelling stops the wait, and a refused cancellation does not start it again. The refusal is
// shown inside the dialog, which stays open for another try.
TEST_F(CashierPageTest, CancellingAsksThenShowsTheDetailsInThisPlace) {
  startSignedIn();
  auto page = open(true, 7);
  ASSERT_TRUE(page->polling());
  page->parts().cancel->click();
  auto dialog = buildDialog<ShopConfirmDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), u"确认取消"_s);

  routes.error("POST /v1/orders/cancel", u"订单无法取消"_s, QString());
  dialog->confirm();
  rest();
  EXPECT_EQ(dialog->error(), u"订单无法取消"_s);
  EXPECT_FALSE(page->polling()) << "the wait stays stopped";
  // Three intervals pass without a check, so the loop has really ended and is not just reported as
  // stopped.
  step(30'000);
  EXPECT_EQ(statusChecks(), 0);

  routes.json("POST /v1/orders/cancel", "{}");
  // A fresh order list is put in the cache so that the age below can show that cancelling made it
  // stale.
  cacheOrders("[" + order("T-1") + "]");
  dialog->confirm();
  rest();
  EXPECT_FALSE(model->dialog());
  EXPECT_GT(model->memoAge(u"orders"_s), 1e9);
  ASSERT_EQ(model->stack().size(), 1);
  EXPECT_TRUE(buildTop<OrderDetailPage>());
}

// The stack entry outlives the page built from it, so the fact that the automatic payment was made
// cannot be kept in the page alone.
TEST_F(CashierPageTest, AnAutomaticPaymentIsMadeOncePerOrderNotOncePerBuild) {
  startSignedIn();
  auto page = open(true, 9);
  ASSERT_EQ(count(u"POST /v1/orders/checkout"_s), 1);
  // The user opens support over the cashier and comes back: the window builds
  // the cashier afresh from its stack entry.
  page.reset();
  model->push([] { return new QWidget; });
  model->back();
  auto again = buildTop<CashierPage>();
  ASSERT_TRUE(again);
  // The new page loads its order here, which is the moment at which a second automatic payment
  // would be sent.
  rest();
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 1);
  EXPECT_EQ(opened.size(), 1) << "the payment page opened again";
  // The new page has not opened a payment page itself, so it offers to pay, not to reopen.
  EXPECT_EQ(again->payTitle(), u"去支付 ¥25.00"_s);
  again->parts().pay->click();  // the user's own word still pays
  rest();
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 2);
}

// When a check finds the order paid or closed, the page closes the confirmation it opened, since
// the question no longer applies.
TEST_F(CashierPageTest, ASettledOrderClosesTheCancelConfirmationItsPageOpened) {
  struct Case {
    const char* name;
    QByteArray status;
  };
  const Case cases[] = {{"paid", R"({"status":1})"}, {"closed", R"({"status":2})"}};
  startSignedIn();
  for (const Case& c : cases) {
    routes.json(kStatus, R"({"status":0})");
    model->navigate(Page::store);
    auto page = open(false);
    page->parts().cancel->click();
    ASSERT_TRUE(model->dialog()) << c.name;
    routes.json(kStatus, c.status);
    Tasks::spawn(page->poll(true));
    rest();
    EXPECT_FALSE(model->dialog()) << c.name << ": it would cancel a settled order";
    EXPECT_EQ(count(u"POST /v1/orders/cancel"_s), 0) << c.name;
  }
  // A dialog that took the confirmation's place is not the page's to close.
  routes.json(kStatus, R"({"status":0})");
  auto page = open(false);
  page->parts().cancel->click();
  // The new dialog replaces the confirmation while the page still remembers the old one. Comparing
  // ids keeps the page from closing whatever dialog happens to be open.
  const QUuid other = model->showDialog([] { return new QWidget; }, 420, false);
  routes.json(kStatus, R"({"status":1})");
  Tasks::spawn(page->poll(true));
  rest();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialog()->id, other);
}

// The attempt is recorded in opened although the browser refuses. Only the toast differs from a
// normal start; waiting goes on because the order can still be paid.
TEST_F(CashierPageTest, APaymentPageNoBrowserCouldOpenIsReported) {
  startSignedIn();
  browserOpens = false;
  auto page = open(true, 9);
  EXPECT_EQ(opened, QStringList{u"https://pay.example.com/T-1"_s});
  EXPECT_EQ(model->toast(), u"无法打开浏览器，请检查系统的默认浏览器设置"_s);
  EXPECT_TRUE(page->launched()) << "the page waits all the same, and offers to open it again";
  EXPECT_TRUE(page->polling());
}

// The cashier's entry is replaced, not covered: one entry before, one after.
TEST_F(CashierPageTest, BackToOrdersTakesThisPlace) {
  startSignedIn();
  model->navigate(Page::account);
  auto page = open(false);
  page->parts().backToOrders->click();
  EXPECT_EQ(model->page(), Page::account);
  ASSERT_EQ(model->stack().size(), 1);
  EXPECT_TRUE(buildTop<OrdersPage>());
}

// Without an order there is nothing to show but the error and a retry. The failed load must not
// use up the automatic payment, which follows once the retry succeeds.
TEST_F(CashierPageTest, LoadFailureWithoutAnOrderOffersARetry) {
  startSignedIn();
  routes.error(kDetail, u"订单不存在"_s, QString(), 404);
  auto page = open(true, 7);
  EXPECT_EQ(page->loadError(), u"订单不存在"_s);
  ASSERT_TRUE(page->parts().retry);
  routes.json(kDetail, order("T-1"));
  page->parts().retry->click();
  rest();
  EXPECT_TRUE(page->order());
  EXPECT_FALSE(page->loadError());
  EXPECT_TRUE(page->launched()) << "the retried load pays automatically";

  // Loading is where an "auth" failure does end the session.
  routes.error(kDetail, u"登录已失效"_s, u"auth"_s, 401);
  auto late = open(true, 7);
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

}  // namespace
}  // namespace shop_test
