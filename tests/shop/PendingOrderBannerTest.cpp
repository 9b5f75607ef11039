// The pending-order banner on its own and on the home screen, and what the
// home screen's plan box does with the shop's actions.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "base/Theme.h"
#include "shell/HomeView.h"
#include "shell/PlanBox.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "shop/OrdersPage.h"
#include "shop/PendingOrderBanner.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/text/TextLabel.h"

namespace shop_test {
namespace {

// GoogleTest builds a new fixture for each test, and the constructor signs in first, so each test
// body starts with a signed-in model. State held outside the fixture, such as the Theme
// appearance, is not renewed with it.
class PendingOrderBannerTest : public ShopTest {
 protected:
  PendingOrderBannerTest() { startSignedIn(); }
};

TEST_F(PendingOrderBannerTest, ShowsTheFirstUnpaidOrderAndLeadsToItsCashier) {
  PendingOrderBanner banner(*model);
  EXPECT_TRUE(banner.isHidden()) << "no list cached: nothing is drawn";
  // P-0 has status 3 and is passed over. P-1 has no status and counts as unpaid, so it wins over
  // P-2, which is unpaid too but comes later. The plan name tests the cleaning of server text: the
  // tags go and &nbsp; becomes a space. The missing total reads as ¥0.00.
  cacheOrders(
      R"([{"trade_no":"P-0","status":3},)"
      R"({"trade_no":"P-1","plan_name":"<b>Pro</b>&nbsp;Max","period":"month_price","period_label":"月付"},)"
      R"({"trade_no":"P-2","status":0,"total":500}])");
  // The banner must be up to date as soon as this notice returns: no rest() comes between it and
  // the checks.
  model->objectWillChange();
  EXPECT_FALSE(banner.isHidden());
  EXPECT_EQ(banner.order()->trade_no, u"P-1"_s) << "the first in the list, status absent";
  EXPECT_EQ(banner.text(), u"有一笔待支付订单 · Pro Max · 月付 · ¥0.00"_s);

  banner.strip()->click();
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  EXPECT_EQ(cashier->tradeNo(), u"P-1"_s);
  // Gives a payment request the time to go out, as a count of zero taken right after the click
  // would prove little.
  rest();
  EXPECT_EQ(count(u"POST /v1/orders/checkout"_s), 0) << "the banner starts no payment";

  // The trade number stays the same and only the status moves, so the banner has to follow the
  // status. With no unpaid order left it hides.
  cacheOrders(R"([{"trade_no":"P-1","status":2}])");
  model->objectWillChange();
  EXPECT_TRUE(banner.isHidden());
}

// The strip turns Theme::border while hovered: its texts and icons read at
// 4.5:1 on that fill as on the one at rest, in both appearances.
TEST_F(PendingOrderBannerTest, ItsTextsAndIconsReadOnTheHoveredStrip) {
  cacheOrders(R"([{"trade_no":"P-1","plan_name":"Pro"}])");
  PendingOrderBanner banner(*model);
  // One banner lives through both passes, and its colours are read after each switch. They
  // therefore have to follow the appearance while the banner exists, not just when it is built.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Theme::setDark(dark);
    QList<QColor> inks;
    for (TextLabel* text : banner.findChildren<TextLabel*>()) inks.append(text->color());
    for (SymbolView* icon : banner.findChildren<SymbolView*>()) inks.append(icon->color());
    // Stops the test if the search finds too few children; with an empty list the loop below would
    // pass without checking a thing.
    ASSERT_EQ(inks.size(), 4) << "the title, \"继续支付\" and two icons";
    for (const QColor& ink : inks) {
      EXPECT_GE(Theme::contrast(ink, Theme::border()), 4.5) << ink.name().toStdString();
      // Theme::accentSoft is the fill at rest, Theme::border the hovered one. The ratio of 4.5 is
      // the WCAG AA minimum for text of normal size.
      EXPECT_GE(Theme::contrast(ink, Theme::accentSoft()), 4.5) << ink.name().toStdString();
    }
  }
  // The appearance is static and would carry over into later tests, so it goes back to light.
  Theme::setDark(false);
}

TEST_F(PendingOrderBannerTest, LongTitlesStayOnOneLine) {
  cacheOrders(R"([{"trade_no":"P-1","plan_name":")" + QByteArray(200, 'W') + R"("}])");
  PendingOrderBanner banner(*model);
  // The height comes from the banner's own size hint, so the last check, at most 64 px in all,
  // fails if the hint grows with the title.
  banner.resize(400, banner.sizeHint().height());
  banner.show();
  rest();
  EXPECT_EQ(banner.label()->mode(), TextLabel::Mode::oneLine);
  // 0x2026 is the ellipsis character. shownText() is the shortened text on screen; 200 wide
  // letters cannot fit into 400 px.
  EXPECT_TRUE(banner.label()->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(banner.height(), 16 + 12 + 12 + 24);
}

TEST_F(PendingOrderBannerTest, HomeScreenBannerComesAndGoesWithTheOrderList) {
  // The route has to be in place before the view is shown, because showing it is what sends the
  // request.
  routes.json("GET /v1/orders", "[" + order("H-1") + "]");
  HomeView home(*model);
  home.resize(900, 640);
  home.show();
  rest();
  ASSERT_TRUE(home.banner());
  EXPECT_TRUE(home.banner()->isVisible()) << "the connection card's appearance loads the orders";
  EXPECT_EQ(count(u"GET /v1/orders"_s), 1);

  // The server's answer alone changes nothing on screen; the refresh below has to fetch the list
  // again before the banner can go.
  routes.json("GET /v1/orders", "[" + order("H-1", R"("status":3)") + "]");
  model->features.refreshPendingOrder(true);
  rest();
  EXPECT_FALSE(home.banner()->isVisible());
}

TEST_F(PendingOrderBannerTest, AnOrderPaidElsewhereLeavesTheHomeScreenWithinTenSeconds) {
  struct Case {
    const char* name;
    QByteArray paid;
    QByteArray status;
    // Used twice below: as the number of extra order list reads after the payment and as the
    // expected planChange memo. A plan purchase gives 1, a top-up of the balance 0.
    int planChanges;
  };
  const Case cases[] = {
      {"plan", order("H-1", R"("status":1)"), R"({"status":1})", 1},
      {"top-up", order("H-1", R"("status":3,"period":"deposit")"), R"({"status":3})", 0},
  };
  // %2D is the percent-encoded hyphen of H-1; the key has to match the request as it is sent.
  const QString status = u"GET /v1/orders/status?trade_no=H%2D1"_s;
  for (const Case& c : cases) {
    // Both cases share one model. Without this the second would start with the paid order and the
    // planChange value left by the first.
    model->forget({u"orders"_s, u"planChange"_s});
    routes.json("GET /v1/orders", "[" + order("H-1") + "]");
    routes.json(status, R"({"status":0})");
    HomeView home(*model);
    home.resize(900, 640);
    home.show();
    rest();
    ASSERT_TRUE(home.banner()->isVisible()) << c.name;
    // The checks below compare with these counts, since requests from the earlier case and from
    // the opening of the view are already in the log.
    const int orders = count(u"GET /v1/orders"_s);
    const int statuses = count(status);
    const int accounts = count(u"GET /v1/account"_s);
    // Pins the interval from both sides: no check after 9,999 ms, one at 10,000 ms.
    step(9'999);
    EXPECT_EQ(count(status), statuses) << c.name;
    step(1);
    EXPECT_EQ(count(status), statuses + 1) << c.name;
    EXPECT_EQ(count(u"GET /v1/orders"_s), orders) << c.name << ": the status has not moved";
    // Paid in the browser, after the cashier was left.
    routes.json("GET /v1/orders", "[" + c.paid + "]");
    // List and status change together, so the list agrees once the moved status causes it to be
    // read again.
    routes.json(status, c.status);
    step(10'000);
    // For the plan this is one read for the moved status plus one for the plan change, two in all;
    // for the top-up just the first.
    EXPECT_EQ(count(u"GET /v1/orders"_s), orders + 1 + c.planChanges) << c.name;
    EXPECT_FALSE(home.banner()->isVisible()) << c.name;
    EXPECT_GT(count(u"GET /v1/account"_s), accounts) << c.name << ": the plan or balance shows";
    EXPECT_EQ(model->memo<qint64>(u"planChange"_s).value_or(0), c.planChanges) << c.name;
    const int settled = count(u"GET /v1/orders"_s);
    const int checked = count(status);
    // Time enough for three more checks, so unchanged counts show that the watch has ended.
    step(30'000);
    EXPECT_EQ(count(u"GET /v1/orders"_s), settled) << c.name << ": nothing waits any more";
    EXPECT_EQ(count(status), checked) << c.name;
  }
}

TEST_F(PendingOrderBannerTest, TheWatchAsksOnlyWhileTheBannerIsOnScreenAndAtMost180Times) {
  routes.json("GET /v1/orders", "[" + order("W-1") + "]");
  const QString status = u"GET /v1/orders/status?trade_no=W%2D1"_s;
  routes.json(status, R"({"status":0})");
  QWidget window;
  // The window owns the banner as its parent, so it is not deleted here.
  auto* banner = new PendingOrderBanner(*model, &window);
  window.show();
  model->features.refreshPendingOrder(true);
  rest();
  ASSERT_TRUE(banner->isVisible());
  const int orders = count(u"GET /v1/orders"_s);
  int statuses = count(status);

  struct Away {
    const char* what;
    std::function<void()> leave;
    std::function<void()> back;
  };
  const Away aways[] = {
      {"closed to the tray", [&window] { window.hide(); }, [&window] { window.show(); }},
      {"minimised or unexposed", [this] { model->setWindowShown(false); },
       [this] { model->setWindowShown(true); }},
  };
  // Each round makes three checks: one after a full interval, one on return and one a full
  // interval later. The absence starts 5 s into an interval, so the exact wait after the return
  // shows that the interval starts afresh there instead of using up the remaining 5 s.
  for (const Away& away : aways) {
    step(OrdersPage::kReloadMs);
    EXPECT_EQ(count(status), statuses + 1) << away.what << ": one check every 10 s";
    step(5'000);
    away.leave();
    model->objectWillChange();
    step(60'000);
    EXPECT_EQ(count(status), statuses + 1) << away.what << ": nothing while away";
    away.back();
    model->objectWillChange();
    step(0);
    EXPECT_EQ(count(status), statuses + 2) << away.what << ": checked at once when back";
    step(OrdersPage::kReloadMs - 1);
    EXPECT_EQ(count(status), statuses + 2) << away.what;
    step(1);
    EXPECT_EQ(count(status), statuses + 3) << away.what;
    // The round ends right on a check, so the next one starts with a full interval ahead and a new
    // base count.
    statuses = count(status);
  }
  EXPECT_EQ(count(u"GET /v1/orders"_s), orders) << "the list is not read while nothing moves";

  // 200 intervals are more than the limit allows. The count covers the whole test, including the
  // six checks of the two rounds above, so going away and coming back does not renew the
  // allowance.
  sleepThrough(OrdersPage::kReloadMs, 200);
  EXPECT_EQ(count(status), 180) << "180 in all";
}

TEST_F(PendingOrderBannerTest, PlanBoxOffersTheResetAndRenewsThroughTheShop) {
  routes.json("GET /v1/account", R"({"state":"ok","has_plan":true,"used":90,"total":100})");
  run(model->reloadAccount());
  PlanBox box(*model);
  // Uses isHidden() because the box itself is never shown: isVisible() would be false for each
  // child, while isHidden() is true just for those hidden on their own account.
  const auto button = [&box](const QString& text) -> StyledButton* {
    for (StyledButton* b : box.findChildren<StyledButton*>()) {
      if (b->text() == text && !b->isHidden()) return b;
    }
    return nullptr;
  };
  ASSERT_TRUE(button(u"重置流量"_s)) << "90 % used and no plans known";
  // With no plans known the box offers the reset on usage alone. This plan is marked as current
  // and has nothing else set, so it has no reset to sell and the button must go.
  model->setMemo(u"plans"_s, QList<StorePlan>{[] {
                   StorePlan plan;
                   plan.current = true;
                   return plan;
                 }()});
  model->objectWillChange();
  EXPECT_FALSE(button(u"重置流量"_s)) << "the current plan sells no reset";

  ASSERT_TRUE(button(u"续费套餐"_s));
  // The button is looked up again after the notice instead of keeping a pointer from before, as
  // the box may have changed its children.
  button(u"续费套餐"_s)->click();
  rest();
  auto checkout = buildTop<CheckoutPage>();
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->plan().id, 2);
}

}  // namespace
}  // namespace shop_test
