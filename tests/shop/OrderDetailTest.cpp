// The order details as a dialog and as a page: rows, following a waiting
// order, the follow-up on payment, continuing to pay and cancelling.
#include "ShopFixture.h"

#include "base/Format.h"
#include "base/Printers.h"
#include "shop/CashierPage.h"
#include "shop/OrderDetailPage.h"
#include "shop/OrderDetailView.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"

namespace shop_test {
namespace {

// The hyphen of T-1 is percent-encoded in the request. The same text scripts the reply and counts
// the loads, so a change in the encoding would miss both.
const QString kDetail = u"GET /v1/orders/detail?trade_no=T%2D1"_s;

// A test scripts the reply of the detail route before it builds a view, and scripts it anew when a
// later load is to see the order in another state.
class OrderDetailTest : public ShopTest {
 protected:
  OrderDetailTest() { startSignedIn(); }

  // The details as the order list opens them: a dialog with a closed callback.
  std::unique_ptr<OrderDetailView> openDialog() {
    // The callback writes to the fixture, which outlives the view that a test holds as a local, so
    // a report made while the view is destroyed still lands in valid memory.
    model->showDialog(
        [this] { return new OrderDetailView(*model, u"T-1"_s, true, [this] { ++closings; }); }, 480,
        false);
    // The test owns the built view, so the view survives the closing of its dialog. The rest()
    // lets the first load finish, so parts() already shows its result.
    auto view = buildDialog<OrderDetailView>();
    rest();
    return view;
  }

  int loads() const { return count(kDetail); }
  // How often the view has reported itself closed; a dismissal followed by the view's destruction
  // must still give 1.
  int closings = 0;
};

TEST_F(OrderDetailTest, PaymentSeenOnAReloadStartsTheFollowUpOnce) {
  // Amounts are in cents, and total leaves out what the balance covered: 1000 is the ¥10.00 still
  // to pay, and 1000 + 500 the ¥15.00 shown as the cost once paid.
  routes.json(kDetail, order("T-1", R"("status":0,"total":1000,"balance":500)"));
  cacheOrders("[" + order("T-1") + "]");
  auto view = openDialog();
  const auto& parts = view->parts();
  EXPECT_EQ(parts.amountLabel, u"应付金额"_s);
  EXPECT_EQ(parts.amount, u"¥10.00"_s);
  EXPECT_TRUE(parts.rows.contains(u"待支付 ¥10.00"_s));
  EXPECT_TRUE(parts.cancel && parts.pay);

  routes.json(kDetail, order("T-1", R"("status":1,"total":1000,"balance":500)"));
  // Requests up to here, the first load among them, are left out of the count below.
  const int before = mark();
  // Ten seconds is one round of following, enough for a single reload to see status 1.
  step(10'000);
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1);
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 1) << "the follow-up reloads the list";
  EXPECT_TRUE(view->parts().activatingNote);
  EXPECT_EQ(view->parts().amountLabel, u"订单金额"_s);
  EXPECT_EQ(view->parts().amount, u"¥15.00"_s) << "what it cost, the balance included";
  EXPECT_TRUE(view->parts().rows.contains(u"实付 ¥10.00"_s));
  EXPECT_FALSE(view->parts().cancel);

  // Going from 1 to 3 stays among the paid states, so the memo keeps its 1. The three loads are
  // the opening and two rounds.
  routes.json(kDetail, order("T-1", R"("status":3)"));
  step(10'000);
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1) << "1 already counted as paid";
  EXPECT_EQ(loads(), 3);
  step(60'000);
  EXPECT_EQ(loads(), 3) << "a completed order is not followed";
}

TEST_F(OrderDetailTest, TopUpTurningPaidMarksStaleWithoutFollowUp) {
  routes.json(kDetail, order("T-1", R"("period":"deposit")"));
  auto view = openDialog();
  routes.json(kDetail, order("T-1", R"("period":"deposit","status":1)"));
  // A list cached just now has almost no age, so the huge age below comes from the entry being
  // marked stale and not from the ten seconds that pass.
  cacheOrders("[]");
  step(10'000);
  // The memo is an optional: this asks that it was not set at all.
  EXPECT_FALSE(model->memo<qint64>(u"planChange"_s));
  EXPECT_GT(model->memoAge(u"orders"_s), 1e9);
}

TEST_F(OrderDetailTest, RowsShowOnlyWhatTheOrderHas) {
  struct Case {
    const char* name;
    QByteArray extra;
    // Compared as a whole list, so the order of the rows and the absence of others count too.
    QStringList rows;
  };
  // Each case overrides fields of the fixture's unpaid order of 2500 cents. An empty period label
  // drops its row, a null creation time reads as 0, and the deductions are listed without being
  // taken off the last row: it stays ¥25.00.
  const Case cases[] = {
      {"a discount alone",
       R"("discount":250,"total":2250,"period_label":"")",
       {u"订单编号 T-1"_s, u"创建时间 "_s + Format::dateTime(1700000000), u"优惠抵扣 − ¥2.50"_s,
        u"待支付 ¥22.50"_s}},
      {"every deduction, fee and refund",
       R"("status":3,"balance":100,"surplus":200,"handling":300,"refund":400,"created_at":null)",
       {u"订单编号 T-1"_s, u"创建时间 "_s + Format::dateTime(0), u"付款周期 月付"_s,
        u"余额抵扣 − ¥1.00"_s, u"旧套餐折抵 − ¥2.00"_s, u"手续费 ¥3.00"_s, u"已退款 ¥4.00"_s,
        u"实付 ¥25.00"_s}},
      {"a closed order has no total",
       R"("status":2)",
       {u"订单编号 T-1"_s, u"创建时间 "_s + Format::dateTime(1700000000), u"付款周期 月付"_s}},
      {"an unknown status counts as paid out",
       R"("status":9)",
       {u"订单编号 T-1"_s, u"创建时间 "_s + Format::dateTime(1700000000), u"付款周期 月付"_s,
        u"实付 ¥25.00"_s}},
  };
  for (const Case& c : cases) {
    routes.json(kDetail, order("T-1", QString::fromUtf8(c.extra)));
    // A new view for each case, as its first load is what reads the reply scripted just above.
    OrderDetailView view(*model, u"T-1"_s, false);
    rest();
    EXPECT_EQ(view.parts().rows, c.rows) << c.name;
  }
}

TEST_F(OrderDetailTest, ClosedOrdersAreNotFollowed) {
  routes.json(kDetail, order("T-1", R"("status":2)"));
  auto view = openDialog();
  EXPECT_FALSE(view->parts().pay);
  // Time for six rounds, had the order been followed.
  step(60'000);
  EXPECT_EQ(loads(), 1);
}

TEST_F(OrderDetailTest, ContinuingToPayFromTheDialogClosesItAndPushesTheCashier) {
  routes.json(kDetail, order("T-1"));
  auto view = openDialog();
  // The test still holds the view, so the closing counted below comes from the dialog being left,
  // not from the view's destruction.
  view->parts().pay->click();
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(closings, 1) << "leaving the slot counts as closing";
  ASSERT_EQ(model->stack().size(), 1);
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  EXPECT_EQ(cashier->tradeNo(), u"T-1"_s);
  // The destruction is the second occasion to report a closing, and it must add nothing.
  view.reset();
  EXPECT_EQ(closings, 1) << "once";
  step(60'000);
  EXPECT_EQ(loads(), 2) << "the closed dialog follows no more; the cashier loaded once";
}

TEST_F(OrderDetailTest, ContinuingToPayFromThePageTakesItsPlace) {
  routes.json(kDetail, order("T-1"));
  // A plain page below gives a stack of two. Taking the place of the details keeps it at two,
  // where a push would make three.
  model->push([] { return new QWidget; });
  model->push(OrderDetailPage::factory(*model, u"T-1"_s));
  auto page = buildTop<OrderDetailPage>();
  rest();
  page->view()->parts().pay->click();
  EXPECT_EQ(model->stack().size(), 2);
  EXPECT_TRUE(buildTop<CashierPage>());
}

TEST_F(OrderDetailTest, AuthFailureClosesTheDialogFirst) {
  // An auth error while loading ends the session, unlike the same error from a cancellation, which
  // only shows a toast.
  routes.error(kDetail, u"登录已失效"_s, u"auth"_s, 401);
  auto view = openDialog();
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(OrderDetailTest, FailedFirstLoadOffersARetryAndLaterFailuresStayHidden) {
  routes.error(kDetail, u"订单不存在"_s, QString(), 404);
  auto view = openDialog();
  ASSERT_TRUE(view->parts().retry);
  step(60'000);
  EXPECT_EQ(loads(), 1) << "a failed first load is not retried by itself";
  routes.json(kDetail, order("T-1"));
  view->parts().retry->click();
  rest();
  ASSERT_TRUE(view->order());
  // The first load decides: with an order in hand, a failed round leaves it on screen and brings
  // up no error card.
  routes.error(kDetail, u"暂时不可用"_s, QString(), 500);
  step(10'000);
  EXPECT_TRUE(view->order()) << "the order stays";
  EXPECT_FALSE(view->parts().empty);
}

TEST_F(OrderDetailTest, CancellingReloadsTheOrder) {
  routes.json(kDetail, order("T-1"));
  routes.json("POST /v1/orders/cancel", "{}");
  auto view = openDialog();
  cacheOrders("[]");
  // The closed order is scripted before the cancellation starts, so the reload that follows it
  // reads status 2.
  routes.json(kDetail, order("T-1", R"("status":2)"));
  const int before = mark();
  // The task runs up to its first wait before spawn returns, so the busy button can be checked
  // before rest() lets the reply arrive.
  Tasks::spawn(view->cancel());
  EXPECT_EQ(view->parts().cancel->text(), u"正在取消…"_s);
  EXPECT_FALSE(Busy::pressable(view->parts().cancel));
  rest();
  EXPECT_EQ(model->toast(), u"订单已取消"_s);
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 1);
  EXPECT_EQ(view->order()->status, 2);
  EXPECT_FALSE(view->parts().cancel) << "a closed order has no actions";

  routes.error("POST /v1/orders/cancel", u"登录已失效"_s, u"auth"_s, 401);
  OrderDetailView other(*model, u"T-1"_s, false);
  // The order is unpaid again, so the second view has something to cancel when the refusal comes.
  routes.json(kDetail, order("T-1"));
  Tasks::spawn(other.load());
  rest();
  Tasks::spawn(other.cancel());
  rest();
  EXPECT_EQ(model->toast(), u"登录已失效"_s);
  EXPECT_EQ(model->phase(), AppModel::Phase::main) << "only a toast";
  EXPECT_FALSE(other.cancelling());
}

}  // namespace
}  // namespace shop_test
