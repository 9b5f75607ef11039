// Whole roads through the main window, as a user takes them: buying a plan
// in the store, renewing from the home screen and buying a traffic reset.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "shell/DialogHost.h"
#include "shell/PlanBox.h"
#include "shell/RootView.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "shop/OrdersPage.h"
#include "shop/PlanCard.h"
#include "shop/StorePage.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/rows/KeyValueRow.h"

#include <QApplication>
#include <QTest>

namespace shop_test {
namespace {

// Unlike a fixture that signs in at once, this one leaves it to window(), so a test can first set
// the account the main window will load.
class PurchaseRoadTest : public ShopTest {
 protected:
  // Default answers for one order, T-1, from its creation to the payment link. Status 0 keeps it
  // unpaid until payInBrowser() replaces that route. Tests override single routes before the step
  // that reads them.
  PurchaseRoadTest() {
    routes.json("POST /v1/shop/order", R"({"trade_no":"T-1"})");
    routes.json("GET /v1/orders/detail?trade_no=T%2D1", order("T-1"));
    routes.json("GET /v1/orders/status?trade_no=T%2D1", R"({"status":0})");
    routes.json("POST /v1/orders/checkout", R"({"url":"https://pay.example.com/T-1"})");
  }

  // The main window, signed in.
  std::unique_ptr<RootView> window() {
    startSignedIn();
    auto root = std::make_unique<RootView>(*model);
    root->resize(980, 660);
    root->show();
    rest();
    return root;
  }

  // Finds the first view of the type that is really on screen. isVisible() also needs each
  // ancestor to be visible, so a page kept in the tree but hidden does not count. Null means none
  // is shown, which tests use to prove that a page has gone. The window owns the result.
  template <class T>
  static T* shown(const RootView& root) {
    for (T* view : root.findChildren<T*>()) {
      if (view->isVisible()) return view;
    }
    return nullptr;
  }

  // The label is the key, so a change of wording breaks the lookup. Here isVisible() works because
  // the window is shown.
  static StyledButton* button(QWidget* in, const QString& text) {
    for (StyledButton* b : in->findChildren<StyledButton*>()) {
      if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
  }

  // Pays in the "browser": the next status check finds the order paid.
  void payInBrowser() { routes.json("GET /v1/orders/status?trade_no=T%2D1", R"({"status":3})"); }
};

TEST_F(PurchaseRoadTest, StoreCheckoutCashierPaidAndTheFollowUps) {
  // No plan and an empty balance: the purchase has nothing to replace, and the money must come
  // through the payment link.
  routes.json("GET /v1/account", R"({"email":"u@example.com","state":"none","balance":0})");
  auto root = window();
  model->navigate(Page::store);
  rest();
  StorePage* store = shown<StorePage>(*root);
  ASSERT_TRUE(store);
  ASSERT_EQ(store->cards().size(), 2);
  store->cards().first()->button()->click();
  rest();

  CheckoutPage* checkout = shown<CheckoutPage>(*root);
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->plan().id, 1);
  EXPECT_EQ(checkout->method(), 7);
  ASSERT_TRUE(button(checkout, u"立即下单"_s));
  button(checkout, u"立即下单"_s)->click();
  rest();
  // The body is compared whole, so an added or missing field fails too. An unused coupon is sent
  // as an empty string.
  EXPECT_EQ(lastBody(u"/v1/shop/order"_s),
            (QJsonObject{{"plan_id", 1}, {"period", "month_price"}, {"coupon", ""}}));

  CashierPage* cashier = shown<CashierPage>(*root);
  ASSERT_TRUE(cashier) << "the cashier takes the checkout's place";
  // One page on the stack means the cashier replaced the checkout instead of being pushed on top
  // of it.
  EXPECT_EQ(model->stack().size(), 1);
  EXPECT_EQ(opened, QStringList{u"https://pay.example.com/T-1"_s}) << "the payment opens by itself";
  EXPECT_TRUE(cashier->parts().rows.contains(u"付款方式 Alipay"_s));

  payInBrowser();
  // Taken after the route changes and before time moves, so since(paidAt) leaves out the account
  // loads made while the window opened.
  const int paidAt = mark();
  // Reaches the next status check, which finds the order paid. The follow-up times below count
  // from this moment.
  step(10'000);
  EXPECT_EQ(model->toast(), u"支付成功，正在同步套餐与节点"_s);
  EXPECT_EQ(model->page(), Page::account);
  EXPECT_TRUE(shown<OrdersPage>(*root)) << "the order list over the account page";
  EXPECT_FALSE(shown<CashierPage>(*root));
  EXPECT_GE(since(paidAt).count(u"GET /v1/account"_s), 1) << "the account reloads at once";
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 0);
  step(4000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1) << "4 s after the payment";
  // 4 s and 11 s make 15 s since the payment was seen. The count rises from 1 to 2, so the second
  // update comes in addition to the first.
  step(11'000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 2) << "15 s after the payment";
}

// Paying from the balance with the keyboard: the pay button keeps the focus
// while the payment runs, and the order list that follows takes it; the
// sidebar never has it on the way.
TEST_F(PurchaseRoadTest, AfterPayingFromTheBalanceTheOrderListHasTheFocus) {
  // A total of 0 with 2500 taken from the balance makes the order free to pay, which isFree()
  // confirms below. The route must be set before the cashier is pushed and loads the order.
  routes.json("GET /v1/orders/detail?trade_no=T%2D1", order("T-1", R"("total":0,"balance":2500)"));
  routes.json("GET /v1/shop/payment-methods", "[]");
  ScriptedReply paid = ScriptedReply::json(R"({"paid":true})");
  // The answer is held back until releaseHeld(), so the test can look at the page while the
  // payment is still running.
  paid.hold = true;
  routes.set("POST /v1/orders/checkout", paid);
  auto root = window();
  QApplication::setActiveWindow(root.get());
  // Qt reports no focus widget while the application has no active window, so the focus checks
  // depend on this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  model->push(CashierPage::factory(*model, u"T-1"_s, false, -1));
  rest();
  CashierPage* cashier = shown<CashierPage>(*root);
  ASSERT_TRUE(cashier);
  ASSERT_TRUE(cashier->isFree());
  StyledButton* pay = cashier->parts().pay;
  pay->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), pay);
  QStringList stops;
  // Connected after the pay button has the focus, so the list holds just the later moves. It
  // records each stop on the way, which a look at the final focus would miss.
  const QMetaObject::Connection watch = QObject::connect(
      qApp, &QApplication::focusChanged, root.get(), [&stops](QWidget*, QWidget* now) {
        stops << QString::fromLatin1(now ? now->metaObject()->className() : "nothing");
      });
  QTest::keyClick(pay, Qt::Key_Space);
  // A fatal failure inside a helper ends just the helper; the macro makes it end the test as well.
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  // The button is fetched again through parts() because it is rebuilt when the payment starts; the
  // pointer in pay belongs to the earlier one.
  EXPECT_TRUE(Busy::is(cashier->parts().pay));
  EXPECT_EQ(QApplication::focusWidget(), cashier->parts().pay)
      << "the pay button, built anew, keeps it";
  core_.releaseHeld();
  // Every worker idle: the held answer has come and all it started is done.
  settle();
  rest();
  // The handler writes to stops, which is destroyed before root. Without the disconnect, focus
  // changes during the window's teardown would write to a dead list.
  QObject::disconnect(watch);
  OrdersPage* orders = shown<OrdersPage>(*root);
  ASSERT_TRUE(orders);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // isAncestorOf() does not count the widget itself, hence the separate comparison with the list.
  EXPECT_TRUE(focus == orders || orders->isAncestorOf(focus))
      << "the focus is on " << focus->metaObject()->className();
  EXPECT_FALSE(stops.contains(QStringLiteral("SidebarItem")))
      << stops.join(QStringLiteral(", ")).toStdString();
}

TEST_F(PurchaseRoadTest, RenewalFromTheHomeScreen) {
  routes.json("GET /v1/account",
              R"({"state":"ok","has_plan":true,"plan_name":"Pro","used":1,"total":100})");
  auto root = window();
  PlanBox* box = shown<PlanBox>(*root);
  ASSERT_TRUE(box);
  // The counterpart of the reset test below, where 85 of 100 is used and the button is there.
  ASSERT_FALSE(button(box, u"重置流量"_s)) << "1 % used: no reset";
  button(box, u"续费套餐"_s)->click();
  rest();
  CheckoutPage* checkout = shown<CheckoutPage>(*root);
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->plan().id, 2);
  button(checkout, u"立即下单"_s)->click();
  rest();
  EXPECT_FALSE(model->dialog()) << "renewing the current plan asks nothing";
  EXPECT_TRUE(shown<CashierPage>(*root));
  // The plan on the checkout must also be the one ordered, so the id is checked again in the
  // request.
  EXPECT_EQ(lastBody(u"/v1/shop/order"_s)[u"plan_id"_s], 2);
}

TEST_F(PurchaseRoadTest, TrafficResetFromTheHomeScreen) {
  routes.json("GET /v1/account",
              R"({"state":"ok","has_plan":true,"plan_name":"Pro","used":85,"total":100})");
  // The default T-1 is replaced before the window opens, so the cashier loads an order for a
  // reset.
  routes.json("GET /v1/orders/detail?trade_no=T%2D1",
              order("T-1", R"("period":"reset_price","total":1200)"));
  auto root = window();
  PlanBox* box = shown<PlanBox>(*root);
  ASSERT_TRUE(box);
  ASSERT_TRUE(button(box, u"重置流量"_s));
  button(box, u"重置流量"_s)->click();
  rest();
  // The cast gives null both when no dialog is open and when it is of another type, so the next
  // line covers both. The order is placed from this dialog, with no checkout page to go through.
  auto* dialog = qobject_cast<ShopConfirmDialog*>(root->dialogHost()->dialogView());
  ASSERT_TRUE(dialog);
  button(dialog, u"去支付"_s)->click();
  rest();
  EXPECT_FALSE(model->dialog());
  CashierPage* cashier = shown<CashierPage>(*root);
  ASSERT_TRUE(cashier);
  EXPECT_EQ(opened.size(), 1) << "the reset is paid at once";

  payInBrowser();
  step(10'000);
  EXPECT_EQ(model->toast(), u"支付成功，正在同步套餐与节点"_s);
  // A paid reset has the same follow-up as a paid plan: the first node update comes 4 s after the
  // payment is seen.
  step(4000);
  EXPECT_EQ(count(u"POST /v1/nodes/update"_s), 1);
}

}  // namespace
}  // namespace shop_test
