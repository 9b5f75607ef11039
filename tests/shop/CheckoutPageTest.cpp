// The checkout page: payment methods through the cache, coupons, the price
// rows, the plan-change confirmation and placing the order.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "base/Theme.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include "shell/MainView.h"
#include "shell/Sidebar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace shop_test {
namespace {

// The plan is decoded by the app's own decoder as a list of one, so the tests get the same
// defaults for absent fields as real answers do. An answer that fails to decode gives an empty
// plan. The argument must hold one object, as first() needs a non-empty list.
StorePlan planFromJson(const QByteArray& json) {
  const auto plans = Wire::decodeAnswer<std::optional<QList<StorePlan>>>("[" + json + "]");
  return plans && *plans ? (*plans)->first() : StorePlan{};
}

// Basic: month 3000 (the first period), year 1999; not the current plan.
const QByteArray kBasic =
    R"({"id":1,"name":"<b>Basic</b> plan","features":["100 GB"],)"
    R"("periods":[{"key":"reset_price","amount":5},{"key":"month_price","label":"月付","amount":3000},)"
    R"({"key":"year_price","label":"年付","amount":1999}]})";

// Each test scripts the account and the shop's answers, signs in, and drives the page through its
// parts or its own methods. The account decides how much balance is deducted and whether a plan
// change needs a question.
class CheckoutPageTest : public ShopTest {
 protected:
  // By default an order is accepted as T-1, and its details are ready for the cashier that opens
  // next.
  CheckoutPageTest() {
    routes.json("POST /v1/shop/order", R"({"trade_no":"T-1"})");
    routes.json("GET /v1/orders/detail?trade_no=T%2D1", order("T-1"));
  }

  // The account route must be set before signing in, because that is when the account is read;
  // setting it later needs a reloadAccount().
  void signInWith(const QByteArray& account) {
    routes.json("GET /v1/account", account);
    startSignedIn();
  }

  // The page is built directly and has no stack entry of its own. Tests that look at the stack
  // push a plain widget to take the place of that entry. rest() lets the payment methods arrive.
  std::unique_ptr<CheckoutPage> open(const QByteArray& plan = kBasic) {
    auto page = std::make_unique<CheckoutPage>(*model, planFromJson(plan));
    rest();
    return page;
  }

  static QString value(KeyValueRow* row) { return row->valueLabel()->text(); }
};

// The list is kept in the model's memo, so pages share it, and only a list older than 1800 seconds
// is requested again.
TEST_F(CheckoutPageTest, MethodsComeFromTheCacheAndTheFirstIsChosen) {
  signInWith(R"({"state":"none"})");
  auto page = open();
  EXPECT_EQ(page->methods()->size(), 2);
  EXPECT_EQ(page->method(), 7);
  EXPECT_EQ(page->parts().methods.size(), 2);
  EXPECT_EQ(count(u"GET /v1/shop/payment-methods"_s), 1);

  // Dated exactly 1800 s ago, the list is still fresh.
  const auto methods = model->memo<QList<PayMethod>>(u"paymethods"_s);
  // Writing the same list with an earlier date ages it without moving the clock. Times are in
  // milliseconds: 1800'000 is the last fresh age, and 1801'000 is stale.
  model->setMemo(u"paymethods"_s, *methods, model->now() - 1800'000);
  auto again = open();
  EXPECT_EQ(count(u"GET /v1/shop/payment-methods"_s), 1) << "exactly 1800 s old is fresh";
  model->setMemo(u"paymethods"_s, *methods, model->now() - 1801'000);
  routes.json("GET /v1/shop/payment-methods", R"([{"id":3,"name":"New"}])");
  // Method 9 is not in the new list, which holds only 3. Loading picks the first method only when
  // none was chosen.
  page->chooseMethod(9);
  Tasks::spawn(page->loadMethods());
  rest();
  EXPECT_EQ(count(u"GET /v1/shop/payment-methods"_s), 2);
  EXPECT_EQ(page->methods()->first().id, 3);
  EXPECT_EQ(page->method(), 9) << "a chosen method stays chosen";
}

// The price is 3000 cents and the balance 5000, so 3000 are deducted, not 5000, and nothing is
// left to pay. A failed method list therefore must not block the order.
TEST_F(CheckoutPageTest, FailedMethodsStillAllowAnOrderTheBalanceCovers) {
  signInWith(R"({"state":"none","balance":5000})");
  routes.error("GET /v1/shop/payment-methods", u"登录已失效"_s, u"auth"_s, 401);
  auto page = open();
  EXPECT_EQ(model->phase(), AppModel::Phase::main) << "kind \"auth\" is an ordinary failure here";
  EXPECT_EQ(page->error(), u"支付方式加载失败：登录已失效"_s);
  EXPECT_EQ(page->parts().methodsNote->text(), u"服务商还没有配置在线支付，余额足够时仍可下单。"_s);
  EXPECT_EQ(page->method(), -1);
  EXPECT_TRUE(page->parts().order->isEnabled()) << "nothing left to pay needs no method";
  EXPECT_EQ(value(page->parts().balance), u"− ¥30.00"_s);
  EXPECT_EQ(page->parts().payable->text(), u"¥0.00"_s);

  page->parts().order->click();
  rest();
  EXPECT_FALSE(page->error()) << "placing clears the old message";
  // The list works again before the cashier is built. The checkout had no method to hand over, so
  // the cashier picks the first of the list it loads, 7.
  routes.json("GET /v1/shop/payment-methods", kMethods);
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  rest();
  EXPECT_EQ(cashier->method(), 7) << "the cashier loads the methods itself";
}

// An empty list is a valid answer and differs from one not loaded. Here 3000 - 1000 = 2000 cents
// remain, which need a method, so the order is blocked.
TEST_F(CheckoutPageTest, SomethingToPayWithoutAMethodCannotBeOrdered) {
  signInWith(R"({"state":"none","balance":1000})");
  routes.json("GET /v1/shop/payment-methods", "[]");
  auto page = open();
  ASSERT_TRUE(page->methods());
  EXPECT_TRUE(page->methods()->isEmpty());
  EXPECT_FALSE(page->parts().order->isEnabled());
  EXPECT_EQ(value(page->parts().balance), u"− ¥10.00"_s);
  EXPECT_EQ(page->parts().payable->text(), u"¥20.00"_s);
}

// Blanks around the code are removed but its case is kept: "save15" is sent, and the answer's
// "SAVE15" is what the message shows.
TEST_F(CheckoutPageTest, CouponCodeIsTrimmedAndAnAnswerSetsTheMessage) {
  signInWith(R"({"state":"none"})");
  auto page = open();
  // The period comes first, since choosing one later would withdraw the coupon.
  page->choosePeriod(u"year_price"_s);

  page->parts().couponField->setText(u" \t "_s);
  Tasks::spawn(page->applyCoupon());
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/coupon"_s), 0) << "only blanks: nothing is sent";

  // Type 2 makes the value a percentage: 1999 * 15 / 100 = 299.85, cut to 299 cents.
  routes.json("POST /v1/shop/coupon", R"({"code":"SAVE15","type":2,"value":15})");
  page->parts().couponField->setText(QString::fromUtf8("\tsave15 "));
  page->parts().useCoupon->click();
  rest();
  EXPECT_EQ(lastBody(u"/v1/shop/coupon"_s), (QJsonObject{{"code", "save15"}, {"plan_id", 1}}));
  EXPECT_TRUE(page->couponOK());
  EXPECT_EQ(page->couponState(), u"已使用优惠码：SAVE15"_s) << "no name: the code";
  // The page is never shown in this test, so isVisible() would be false for each of its parts.
  // isVisibleTo() tells whether the row would show along with the page.
  EXPECT_TRUE(page->parts().discount->isVisibleTo(page.get()));
  EXPECT_EQ(value(page->parts().discount), u"− ¥2.99"_s) << "15 % of 1999 cents truncates";

  // The old discount must go as well when a new try is refused, or the price would keep a coupon
  // the message calls invalid.
  routes.error("POST /v1/shop/coupon", u"优惠券无效"_s, QString());
  page->parts().useCoupon->click();
  rest();
  EXPECT_FALSE(page->coupon()) << "a refusal withdraws the accepted coupon";
  EXPECT_FALSE(page->couponOK());
  EXPECT_EQ(page->couponState(), u"优惠券无效"_s);
  EXPECT_EQ(page->parts().couponLabel->color(), Theme::danger());
  EXPECT_FALSE(page->parts().discount->isVisibleTo(page.get()));
}

// Return in the coupon field applies the code, as "使用" does.
TEST_F(CheckoutPageTest, ReturnInTheCouponFieldAppliesTheCode) {
  signInWith(R"({"state":"none"})");
  routes.json("POST /v1/shop/coupon", R"({"name":"立减","code":"C5","value":500})");
  auto page = open();
  QLineEdit* field = page->parts().couponField->lineEdit();
  QTest::keyClicks(field, u"C5"_s);
  // The main Return key and the keypad's Enter are different keys in Qt, so both are tried. The
  // second press sends the code again although it was already accepted.
  QTest::keyClick(field, Qt::Key_Return);
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/coupon"_s), 1);
  // This answer has a name, which is preferred to the code in the message.
  EXPECT_EQ(page->couponState(), u"已使用优惠码：立减"_s);
  QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/coupon"_s), 2);
}

// The coupon, its message and its discount go together, while the typed code stays so that the
// user can apply it again for the new period.
TEST_F(CheckoutPageTest, AnotherPeriodWithdrawsTheCouponButKeepsTheCode) {
  signInWith(R"({"state":"none"})");
  routes.json("POST /v1/shop/coupon", R"({"name":"立减","code":"C5","value":500})");
  auto page = open();
  page->setCouponCode(u"C5"_s);
  Tasks::spawn(page->applyCoupon());
  rest();
  EXPECT_EQ(page->couponState(), u"已使用优惠码：立减"_s);
  // Without a type the value is a fixed amount, so 500 takes 5.00 off whatever the price is.
  EXPECT_EQ(page->charge().discount, 500);
  page->choosePeriod(u"year_price"_s);
  EXPECT_FALSE(page->coupon());
  EXPECT_TRUE(page->couponState().isEmpty());
  EXPECT_EQ(page->couponCode(), u"C5"_s);
  EXPECT_FALSE(page->parts().discount->isVisibleTo(page.get()));
  EXPECT_EQ(value(page->parts().price), u"¥19.99"_s);
}

// A traffic reset is not a period one can buy, so this plan has none left and its price is 0. That
// must not pass for an order with nothing to pay.
TEST_F(CheckoutPageTest, APlanWithoutPeriodsCannotBeOrdered) {
  signInWith(R"({"state":"none"})");
  auto page = open(R"({"id":4,"periods":[{"key":"reset_price","amount":800}]})");
  EXPECT_TRUE(page->parts().periods.isEmpty());
  EXPECT_EQ(value(page->parts().price), u"¥0.00"_s);
  EXPECT_EQ(page->parts().payable->text(), u"¥0.00"_s);
  EXPECT_FALSE(page->parts().order->isEnabled());
  // place() is called past the disabled button to show that it checks for a period itself.
  Tasks::spawn(page->place());
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/order"_s), 0);
}

// Both names come with markup: tags are dropped and &amp; becomes a plain "&" before they enter
// the sentence.
TEST_F(CheckoutPageTest, ChangingThePlanAsksFirstWithBothNamesPlain) {
  signInWith(R"({"state":"ok","has_plan":true,"plan_name":"<i>Pro</i> &amp; more"})");
  auto page = open();
  // submit() decides whether to ask first; place() sends the order at once. Only confirming the
  // dialog leads from one to the other.
  page->submit();
  auto dialog = buildDialog<ShopConfirmDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(model->dialogWidth(), 420);
  EXPECT_EQ(dialog->findChild<ShopDialogBody*>()->text(),
            u"新套餐「Basic plan」生效后，当前「Pro & more」将失效。"_s);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), u"确认更换并下单"_s);
  EXPECT_EQ(count(u"POST /v1/shop/order"_s), 0);
  dialog->confirm();
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/order"_s), 1);
  EXPECT_FALSE(model->dialog());
  EXPECT_TRUE(buildTop<CashierPage>());
}

// The question appears only when a working plan would be lost. Renewing keeps the plan, and an
// expired or exhausted one has nothing left to lose.
TEST_F(CheckoutPageTest, RenewingOrAnExpiredPlanOrdersWithoutAsking) {
  struct Case {
    const char* name;
    QByteArray account;
    QByteArray plan;
  };
  const Case cases[] = {
      {"renewal of the current plan", R"({"state":"ok","has_plan":true})",
       R"({"id":2,"current":true,"periods":[{"key":"m","amount":1}]})"},
      {"expired", R"({"state":"expired","has_plan":true})", kBasic},
      {"exhausted", R"({"state":"exhausted","has_plan":true})", kBasic},
  };
  signInWith(R"({"state":"ok"})");
  for (const Case& c : cases) {
    routes.json("GET /v1/account", c.account);
    // The session stays the same for all cases, so the changed account must be read again before
    // the page is built.
    run(model->reloadAccount());
    auto page = open(c.plan);
    // The request count goes on from case to case; the mark limits it to this one.
    const int before = mark();
    page->submit();
    rest();
    EXPECT_FALSE(model->dialog()) << c.name;
    EXPECT_EQ(since(before).count(u"POST /v1/shop/order"_s), 1) << c.name;
  }
}

// The order carries what the server accepted, not what the field holds, and a second call while
// one runs does nothing.
TEST_F(CheckoutPageTest, PlacingSendsTheAcceptedCouponOnceAndHandsOverToTheCashier) {
  signInWith(R"({"state":"none"})");
  routes.json("POST /v1/shop/coupon", R"({"code":"OK10","value":1000})");
  ScriptedReply slow = ScriptedReply::json(R"({"trade_no":"T-1"})");
  // The delay keeps the order running long enough to see the busy button and to try a second tap.
  slow.delay = std::chrono::milliseconds(100);
  routes.set("POST /v1/shop/order", slow);
  model->push([] { return new QWidget; });
  auto page = open();
  page->chooseMethod(9);
  page->setCouponCode(u"ok10"_s);
  Tasks::spawn(page->applyCoupon());
  rest();
  // Typing does not withdraw the accepted coupon, so OK10 is still the one sent.
  page->setCouponCode(u"typed later"_s);
  cacheOrders("[]");

  // Nothing has run the event loop since the click, so these two checks see the page in the middle
  // of its request.
  page->parts().order->click();
  EXPECT_EQ(page->parts().order->text(), u"正在下单…"_s);
  EXPECT_FALSE(Busy::pressable(page->parts().order));
  Tasks::spawn(page->place());  // a second tap while the first runs
  rest();
  EXPECT_EQ(count(u"POST /v1/shop/order"_s), 1);
  // The order has no payment method in it. The chosen method, 9, is handed to the cashier instead,
  // as the last check shows.
  EXPECT_EQ(lastBody(u"/v1/shop/order"_s),
            (QJsonObject{{"plan_id", 1}, {"period", "month_price"}, {"coupon", "OK10"}}));
  EXPECT_GT(model->memoAge(u"orders"_s), 1e9) << "the orders are stale";
  ASSERT_EQ(model->stack().size(), 1) << "the cashier takes this page's place";
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  EXPECT_EQ(cashier->tradeNo(), u"T-1"_s);
  EXPECT_EQ(cashier->method(), 9);
}

// This answer has no order number because there is nothing to pay. The page removes one entry, so
// of the two pushed one remains, and the plan change is counted as after a payment.
TEST_F(CheckoutPageTest, AnOrderThatTookEffectAtOnceGoesBack) {
  signInWith(R"({"state":"none"})");
  routes.json("POST /v1/shop/order", R"({"reset_direct":true})");
  model->push([] { return new QWidget; });
  model->push([] { return new QWidget; });
  auto page = open();
  Tasks::spawn(page->place());
  rest();
  EXPECT_EQ(model->toast(), u"流量已重置，正在同步节点"_s);
  EXPECT_EQ(model->stack().size(), 1);
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1);
}

// The request outlives its page. What concerns the whole app still happens: the toast, the plan
// change and the stale order list. Replacing or removing a stack entry does not, as it would hit a
// page the user has since moved to.
TEST_F(CheckoutPageTest, AnOrderPlacedAfterThePageWasLeftStillReachesTheModel) {
  struct Case {
    const char* name;
    QByteArray answer;
    const char* toast;  // null: none
    int planChanges;
  };
  const Case cases[] = {
      {"took effect at once", R"({"reset_direct":true})", "流量已重置，正在同步节点", 1},
      {"to be paid", R"({"trade_no":"T-1"})", nullptr, 0},
  };
  signInWith(R"({"state":"none"})");
  for (const Case& c : cases) {
    ScriptedReply slow = ScriptedReply::json(c.answer);
    // The answer comes 150 ms later, well after the page is destroyed and its entry removed.
    slow.delay = std::chrono::milliseconds(150);
    routes.set("POST /v1/shop/order", slow);
    model->navigate(Page::store);
    model->push([] { return new QWidget; });
    // The first case leaves a plan change behind; without this the second would start at 1 and not
    // at 0.
    model->forget({u"planChange"_s});
    cacheOrders("[]");
    step(3000);  // the last toast has gone
    auto page = open();
    Tasks::spawn(page->place());
    page.reset();  // the user leaves while the order is placed
    model->back();
    rest();
    EXPECT_EQ(count(u"POST /v1/shop/order"_s) > 0, true) << c.name;
    if (c.planChanges == 0) {
      EXPECT_GT(model->memoAge(u"orders"_s), 1e9) << c.name << ": the new order shows up";
    }
    EXPECT_EQ(model->toast().value_or(QString()), c.toast ? QString::fromUtf8(c.toast) : QString())
        << c.name;
    EXPECT_EQ(model->memo<qint64>(u"planChange"_s).value_or(0), c.planChanges) << c.name;
    EXPECT_TRUE(model->stack().isEmpty()) << c.name << ": only the page's own steps need the page";
  }
}

// The three answers are told apart: an empty one changes nothing, an ordinary failure is shown on
// the page and not as a toast, and an "auth" failure ends the session, which it does not do for
// the payment methods.
TEST_F(CheckoutPageTest, FailuresShowOnThePageAndAuthEndsTheSignIn) {
  signInWith(R"({"state":"none"})");
  model->push([] { return new QWidget; });
  auto page = open();
  routes.json("POST /v1/shop/order", "{}");
  Tasks::spawn(page->place());
  rest();
  EXPECT_EQ(model->stack().size(), 1) << "neither result: the page stays";
  EXPECT_TRUE(page->parts().order->isEnabled());

  routes.error("POST /v1/shop/order", u"库存不足"_s, QString());
  Tasks::spawn(page->place());
  rest();
  EXPECT_EQ(page->error(), u"库存不足"_s);
  EXPECT_EQ(page->parts().error->text(), u"库存不足"_s);
  EXPECT_FALSE(model->toast());

  routes.error("POST /v1/shop/order", u"登录已失效"_s, u"auth"_s, 401);
  Tasks::spawn(page->place());
  rest();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

// From the keyboard the checkout reads from top to bottom in the window: the
// periods, the payment methods (built when their answer comes, after the page
// joined the window), the coupon field and its button, "立即下单", and then
// round to the sidebar — never the sidebar in between.
// A heading stands closer to the group it heads than to the group above it,
// in the narrowest window and a wide one: "支付方式" under the period tiles,
// "优惠码" under the payment methods.
TEST_F(CheckoutPageTest, AHeadingReadsWithTheGroupBelowItNotTheTilesAbove) {
  signInWith(R"({"state":"none"})");
  routes.json("GET /v1/shop/payment-methods", kMethods);
  // The narrow and the wide window can break the tiles into different rows, and the spacing has to
  // hold in both.
  for (const QSize window : {QSize(760, 560), QSize(1200, 800)}) {
    SCOPED_TRACE(window.width());
    MainView view(*model);
    view.resize(window);
    view.show();
    model->push(CheckoutPage::factory(*model, planFromJson(kBasic)));
    // The view builds the page from the stack entry and owns it, so the test only borrows the
    // pointer and must not use it after back().
    auto* page = qobject_cast<CheckoutPage*>(view.content());
    ASSERT_NE(page, nullptr);
    rest();
    const CheckoutPage::Parts& parts = page->parts();
    ASSERT_FALSE(parts.periods.isEmpty());
    ASSERT_FALSE(parts.methods.isEmpty());
    // Widgets may sit in different parents, so their positions are mapped to the page before they
    // are compared.
    const auto box = [page](const QWidget* w) {
      return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    };
    // The heading is looked up by its translated text, so the test works in any language. A
    // missing heading gives a null rectangle, which the checks below catch before any gap is
    // measured.
    const auto heading = [&](const char* text) -> QRect {
      for (TextLabel* label : page->findChildren<TextLabel*>()) {
        if (label->text() == L::translate(QString::fromUtf8(text))) return box(label);
      }
      return {};
    };
    // Tiles can wrap into several rows, so the lowest edge of all of them counts. QRect::bottom()
    // is the last row inside the rectangle, hence the + 1: a tile at 10 with height 40 has
    // bottom() 49 and ends at 50.
    const auto lowest = [&](const QList<SelectTile*>& tiles) {
      int bottom = 0;
      for (const SelectTile* tile : tiles) bottom = std::max(bottom, box(tile).bottom() + 1);
      return bottom;
    };
    const QRect methodsHeading = heading("支付方式");
    const QRect couponHeading = heading("优惠码");
    ASSERT_FALSE(methodsHeading.isNull());
    ASSERT_FALSE(couponHeading.isNull());
    const struct {
      const char* what;
      int above;  // from the group above to the heading
      int below;  // from the heading to its own group
    } gaps[] = {
        {"支付方式", methodsHeading.top() - lowest(parts.periods),
         box(parts.methods.first()).top() - (methodsHeading.bottom() + 1)},
        {"优惠码", couponHeading.top() - lowest(parts.methods),
         box(parts.couponField).top() - (couponHeading.bottom() + 1)},
    };
    // The gap above must be at least 16 pixels and also strictly larger than the one below; equal
    // gaps would leave it open which group the heading belongs to.
    for (const auto& gap : gaps) {
      EXPECT_GE(gap.above, 16) << gap.what;
      EXPECT_GT(gap.above, gap.below) << gap.what;
    }
    // Going back empties the stack again, so the next window starts without a page from this one.
    model->back();
    rest();
  }
}

// Qt's default focus order follows the order in which widgets are created, not where they stand,
// so tiles that arrive late need to be put in their place.
TEST_F(CheckoutPageTest, TabGoesThroughTheFormFromTopToBottom) {
  signInWith(R"({"state":"none"})");
  MainView view(*model);
  view.resize(980, 660);
  view.show();
  // Key focus works only in the active window, so the test waits for that before it sends keys.
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ScriptedReply later = ScriptedReply::json(kMethods);
  // 200 ms make sure that the page is already in the window, with its coupon field and order
  // button built, when the method tiles are added.
  later.delay = std::chrono::milliseconds(200);
  routes.set(u"GET /v1/shop/payment-methods"_s, later);
  model->push(CheckoutPage::factory(*model, planFromJson(kBasic)));
  auto* page = qobject_cast<CheckoutPage*>(view.content());
  ASSERT_NE(page, nullptr);
  rest();
  const CheckoutPage::Parts& parts = page->parts();
  ASSERT_EQ(parts.periods.size(), 2);
  ASSERT_EQ(parts.methods.size(), 2);
  ASSERT_TRUE(parts.order->isEnabled());
  const QList<QWidget*> expected = {parts.periods[0],
                                    parts.periods[1],
                                    parts.methods[0],
                                    parts.methods[1],
                                    parts.couponField->lineEdit(),
                                    parts.useCoupon,
                                    parts.order,
                                    view.sidebar()->items().first()};
  parts.periods[0]->setFocus(Qt::TabFocusReason);
  // The first entry has the focus already, so each Tab must reach the next one. The last step
  // leaves the form for the sidebar's first item.
  for (qsizetype i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
  }
  // Going backwards from the sidebar must return to the order button, which shows that the chain
  // is joined correctly in both directions.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), parts.order);
}

}  // namespace
}  // namespace shop_test
