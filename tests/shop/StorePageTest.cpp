// The store page: loading through the page cache, its empty, loading and
// failed states, the plan cards, and the reload after a plan change.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "shop/CheckoutPage.h"
#include "shop/OrdersPage.h"
#include "shop/PlanCard.h"
#include "shop/ShopActions.h"
#include "shop/StorePage.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/EmptyCard.h"

namespace shop_test {
namespace {

class StorePageTest : public ShopTest {
 protected:
  StorePageTest() { startSignedIn(); }

  // The live request is counted apart from the one with ?cached=1: the plan change test below
  // finds 2 of both after two loads, where a prefix match would give 4.
  int plansRequests() const { return count(u"GET /v1/shop/plans"_s); }
};

TEST_F(StorePageTest, OpeningAgainWithin300SecondsAsksNothing) {
  {
    StorePage page(*model);
    rest();
    ASSERT_EQ(page.cards().size(), 2);
  }
  EXPECT_EQ(plansRequests(), 1);
  // The first page must have filled the entry, as its list is put back under an earlier time,
  // which ages it without waiting. Times are in milliseconds: 300'000 back is still fresh, and
  // 301'000, one second more, is stale.
  const auto plans = model->memo<QList<StorePlan>>(u"plans"_s);
  model->setMemo(u"plans"_s, *plans, model->now() - 300'000);
  {
    StorePage page(*model);
    rest();
    EXPECT_EQ(page.cards().size(), 2);
    EXPECT_EQ(plansRequests(), 1) << "exactly 300 s old is fresh";
  }
  model->setMemo(u"plans"_s, *plans, model->now() - 301'000);
  // The live answer now differs in length and id from the cached list, so 2 cards before rest()
  // come from the cache and 1 card after it comes from the new request.
  routes.json("GET /v1/shop/plans", R"([{"id":3,"name":"New"}])");
  StorePage page(*model);
  EXPECT_EQ(page.cards().size(), 2) << "the cached list shows at once";
  rest();
  EXPECT_EQ(plansRequests(), 2);
  ASSERT_EQ(page.cards().size(), 1);
  EXPECT_EQ(page.cards().first()->plan().id, 3);
}

TEST_F(StorePageTest, StoredCopyShowsFirstAndStaysWhenTheLiveListFails) {
  routes.json("GET /v1/shop/plans?cached=1", R"([{"id":5,"name":"Stored"}])");
  routes.error("GET /v1/shop/plans", u"服务器错误"_s, QString(), 500);
  StorePage page(*model);
  rest();
  ASSERT_EQ(page.cards().size(), 1);
  EXPECT_EQ(page.cards().first()->plan().id, 5);
  EXPECT_FALSE(page.error()) << "a failure with a list on screen shows nothing";
  EXPECT_FALSE(model->toast());
  // 1e9 is far above the 300'000 that passes as fresh. A stored copy kept under the present time
  // would hold the next page back from asking for the live list.
  EXPECT_GT(model->memoAge(u"plans"_s), 1e9) << "the stored copy is never fresh";
}

TEST_F(StorePageTest, FailureWithoutAListShowsTheErrorCardAndRetryLoads) {
  routes.error("GET /v1/shop/plans", u"服务器错误"_s, QString(), 500);
  StorePage page(*model);
  // The card is there before the request has ended: loading, failure and an empty list share
  // emptyCard(), and error() and the action button mark the failure.
  ASSERT_TRUE(page.emptyCard());
  rest();
  ASSERT_TRUE(page.emptyCard());
  EXPECT_EQ(page.error(), u"服务器错误"_s);
  ASSERT_TRUE(page.emptyCard()->actionButton());
  EXPECT_EQ(page.emptyCard()->actionButton()->text(), u"重试"_s);

  // The route has to change before the click, since the retry asks the same address again. plans()
  // then holds a list with nothing in it, which is another state than having no list.
  routes.json("GET /v1/shop/plans", "null");
  page.emptyCard()->actionButton()->click();
  rest();
  ASSERT_TRUE(page.plans());
  EXPECT_TRUE(page.plans()->isEmpty()) << "a null list is an empty one";
  ASSERT_TRUE(page.emptyCard());
  EXPECT_FALSE(page.emptyCard()->actionButton()) << "the empty list has no button";
}

TEST_F(StorePageTest, AuthFailureEndsTheSignIn) {
  routes.error("GET /v1/shop/plans", u"登录已失效"_s, u"auth"_s, 401);
  StorePage page(*model);
  rest();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(StorePageTest, CardsShowPriceAndTheButtonOpensTheCheckout) {
  // Amounts are in hundredths of a yuan, so 3000 reads ¥30 and 1990 reads ¥19.90. Plan 1 lists
  // reset_price first and still shows the price of m, and plan 3, with nothing but reset_price,
  // cannot be bought. Plan 4 is current but sold out, and the sold-out text wins.
  routes.json(
      "GET /v1/shop/plans",
      R"([{"id":1,"name":"A","periods":[{"key":"reset_price","amount":1},{"key":"m","label":"月付","amount":3000}]},)"
      R"({"id":2,"name":"B","periods":[{"key":"m","amount":1990}],"current":true,"renew":true},)"
      R"({"id":3,"name":"C","periods":[{"key":"reset_price","amount":1}]},)"
      R"({"id":4,"name":"D","periods":[{"key":"m","amount":1}],"current":true,"sold_out":true}])");
  StorePage page(*model);
  rest();
  const QList<PlanCard*> cards = page.cards();
  ASSERT_EQ(cards.size(), 4);
  EXPECT_EQ(cards[0]->priceText(), u"¥30 / 月付"_s)
      << "the plan card drops the decimals of whole yuan";
  EXPECT_EQ(cards[1]->priceText(), u"¥19.90 / "_s) << "no label leaves the text ending in \" / \"";
  EXPECT_EQ(cards[2]->priceText(), u"暂不可购买"_s);
  EXPECT_FALSE(cards[2]->button()->isEnabled());
  EXPECT_EQ(cards[1]->button()->text(), u"续费"_s);
  EXPECT_EQ(cards[3]->button()->text(), u"已售罄"_s);
  EXPECT_FALSE(cards[3]->button()->isEnabled());

  // After a price the period reads as its unit; a label without such a row
  // reads as on the checkout tiles. A one-time price is no price per
  // anything: no slash.
  const struct {
    const char* language;
    const char* label;
    const char* price;
  } suffixes[] = {
      {"en", "月付", "¥30 / month"},     {"ja", "月付", "¥30 / 月"},
      {"en", "两年付", "¥30 / 2 years"}, {"ja", "一次性", "¥30 買い切り"},
      {"en", "一次性", "¥30 one-time"},  {"zh", "一次性", "¥30 / 一次性"},
      {"zh-Hant", "一次性", "¥30 / 一次性"}, {"en", "周付", "¥30 / 周付"},
  };
  for (const auto& c : suffixes) {
    L::apply(QString::fromLatin1(c.language));
    StorePlan plan;
    plan.id = 9;
    plan.periods = QList<PlanPeriod>{{u"m"_s, QString::fromUtf8(c.label), 3000}};
    EXPECT_EQ(PlanCard(*model, plan).priceText(), QString::fromUtf8(c.price)) << c.label;
  }
  // The last row leaves English in force, so Chinese is set back for what follows.
  L::apply(u"zh"_s);

  cards[1]->button()->click();
  auto checkout = buildTop<CheckoutPage>();
  ASSERT_TRUE(checkout) << "a renewal goes through the same checkout";
  EXPECT_EQ(checkout->plan().id, 2);
}

TEST_F(StorePageTest, HeaderLeadsToTheOrderList) {
  StorePage page(*model);
  rest();
  // If no button bears this text, nothing is clicked and the check after the loop fails.
  for (StyledButton* button : page.findChildren<StyledButton*>()) {
    if (button->text() == u"我的订单"_s) button->click();
  }
  EXPECT_TRUE(buildTop<OrdersPage>());
}

TEST_F(StorePageTest, ReloadsAfterEachStepOfThePlanChangeFollowUp) {
  StorePage page(*model);
  rest();
  ASSERT_EQ(plansRequests(), 1);
  // The follow-up works in steps, one by 4 s after the change and one by 15 s (4000 + 11'000). At
  // both the page loads again; the first reload asks for the stored copy too, hence 2 of those
  // requests.
  ShopActions::of(*model).afterPlanChange();
  rest();
  EXPECT_EQ(plansRequests(), 1) << "stale, but still there: the page keeps its list";
  step(4000);
  EXPECT_EQ(plansRequests(), 2) << "the entry went away at the first step";
  EXPECT_EQ(count(u"GET /v1/shop/plans?cached=1"_s), 2);
  step(11'000);
  EXPECT_EQ(plansRequests(), 3);
  step(60'000);
  EXPECT_EQ(plansRequests(), 3) << "the poll's announcements find the entry there";
}

TEST_F(StorePageTest, AnErrorCardDoesNotReloadByItself) {
  routes.error("GET /v1/shop/plans", u"服务器错误"_s, QString(), 500);
  StorePage page(*model);
  rest();
  // The same two steps that make a page with a list load twice more are run here, and the count
  // stays at the 1 request of the first load.
  ShopActions::of(*model).afterPlanChange();
  step(4000);
  step(11'000);
  EXPECT_EQ(plansRequests(), 1);
  EXPECT_TRUE(page.error());
}

}  // namespace
}  // namespace shop_test
