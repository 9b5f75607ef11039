// The order list: tabs, loading through the shared cache, the follow-up when
// an order turns paid, the reload loop and the cards' actions.
#include "ShopFixture.h"

#include "base/Printers.h"
#include "shop/CashierPage.h"
#include "shop/OrderCard.h"
#include "shop/OrderDetailView.h"
#include "shop/OrdersPage.h"
#include "shop/ShopActions.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Chip.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/TabStops.h"
#include "ui/text/TextLabel.h"

#include "harness/OverTheCap.h"
#include "harness/PaintCounter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace shop_test {
namespace {

// The tests script the list route, let the page load, then script another answer and either force
// a load or advance the clock. Requests are counted to tell a cached list from a fetched one.
class OrdersPageTest : public ShopTest {
 protected:
  OrdersPageTest() { startSignedIn(); }

  // Shown, as the cards are made only for the orders in sight.
  std::unique_ptr<OrdersPage> open() {
    auto page = std::make_unique<OrdersPage>(*model);
    // The size matters to the tests: this width gives two columns, and the height limits how many
    // cards exist at once.
    page->resize(760, 900);
    page->show();
    rest();
    return page;
  }

  // Counts the live list only; reads of the stored copy carry ?cached=1 and are counted apart.
  int listRequests() const { return count(u"GET /v1/orders"_s); }

  // The numbers in the order the page shows them, after the tab's filter.
  static QStringList shownNumbers(const OrdersPage& page) {
    QStringList numbers;
    for (const Order& order : page.shown()) numbers << order.trade_no;
    return numbers;
  }
};

TEST_F(OrdersPageTest, TabsFilterByStatusClass) {
  // The last order names no status and gets the fixture's, which is unpaid. Status 7 belongs to no
  // class.
  routes.json("GET /v1/orders",
              "[" + order("s0", R"("status":0)") + "," + order("s1", R"("status":1)") + "," +
                  order("s2", R"("status":2)") + "," + order("s3", R"("status":3)") + "," +
                  order("s4", R"("status":4)") + "," + order("s7", R"("status":7)") + "," +
                  order("none") + "]");
  auto page = open();
  struct Case {
    const char* tab;
    QStringList numbers;
  };
  // Statuses 1, 3 and 4 share the paid tab, and s7 is found under "all" alone. "other" is not a
  // known class and yields an empty list, not the full one.
  const Case cases[] = {
      {"all", {u"s0"_s, u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s7"_s, u"none"_s}},
      {"pending", {u"s0"_s, u"none"_s}},
      {"paid", {u"s1"_s, u"s3"_s, u"s4"_s}},
      {"closed", {u"s2"_s}},
      {"other", {}},
  };
  for (const Case& c : cases) {
    page->setTab(QString::fromLatin1(c.tab));
    EXPECT_EQ(shownNumbers(*page), c.numbers) << c.tab;
  }
  // The two are s0 and "none". Without a waiting order the label drops the number, as the last
  // check shows, instead of saying 0.
  EXPECT_EQ(page->tabs()->options().at(1).second, u"待支付 · 2"_s);
  page->setTab(u"closed"_s);
  EXPECT_EQ(page->cards().size(), 1);
  page->setTab(u"other"_s);
  ASSERT_TRUE(page->emptyCard());
  EXPECT_TRUE(page->cards().isEmpty());
  EXPECT_EQ(OrdersPage::tabOptions(QList<Order>{}).at(1).second, u"待支付"_s);
}

// Another tab is another list: the keys act on its first order, at its top,
// not on whichever order now stands where the current one of the old list
// stood, out of sight.
TEST_F(OrdersPageTest, AnotherTabStartsTheKeysOnItsFirstOrder) {
  routes.json("GET /v1/orders", "[" + order("s0", R"("status":0)") + "," +
                                    order("s1", R"("status":1)") + "," +
                                    order("s2", R"("status":2)") + "," +
                                    order("s3", R"("status":3)") + "," + order("none") + "]");
  auto page = open();
  // Index 3 lies past the end of the pending tab's two orders. Limiting it to the new length would
  // give 1, so the 0 below shows a real restart.
  page->grid()->setCurrentIndex(3);
  ASSERT_EQ(page->grid()->currentIndex(), 3);
  page->setTab(u"pending"_s);
  ASSERT_EQ(shownNumbers(*page), (QStringList{u"s0"_s, u"none"_s}));
  EXPECT_EQ(page->grid()->currentIndex(), 0);
}

TEST_F(OrdersPageTest, AScreenReaderReadsEveryOrderByTheCardsKeyLines) {
  // Installed before the grid's interface is first asked for, so the query below gets the list's
  // own interface.
  Accessibility::install();
  // One unpaid order and 999 paid ones make the 1000 children expected below, though cards exist
  // only for the few in sight.
  QByteArray list = "[" + order("unpaid", R"("status":0)");
  for (int i = 0; i < 999; ++i)
    list += "," + order(u"paid"_s + QString::number(i), R"("status":3)");
  routes.json("GET /v1/orders", list + "]");
  auto page = open();
  QAccessibleInterface* orders = QAccessible::queryAccessibleInterface(page->grid());
  ASSERT_TRUE(orders);
  EXPECT_EQ(orders->text(QAccessible::Name), u"我的订单"_s);
  ASSERT_EQ(orders->childCount(), 1000);
  // As it is said: the card's dot a pause, the fields joined by the language's comma.
  EXPECT_EQ(orders->child(0)->text(QAccessible::Name), u"Pro，月付，待支付，¥25.00"_s);
  EXPECT_TRUE(orders->child(999)->text(QAccessible::Name).startsWith(u"Pro，月付，"_s));
  // The card's open button, a control of the record in sight, says the same.
  ASSERT_FALSE(page->cards().isEmpty());
  EXPECT_EQ(page->cards().first()->upperArea()->accessibleName(), u"Pro，月付，待支付，¥25.00"_s);
}

TEST_F(OrdersPageTest, ListComesFromTheSharedCacheUntilItIsOlderThan300Seconds) {
  // Times are in milliseconds: this entry is exactly 300 s old and still counts as fresh, while
  // the one at 301 s below is fetched again.
  cacheOrders("[" + order("cached", R"("status":3)") + "]", model->now() - 300'000);
  auto page = open();
  EXPECT_EQ(listRequests(), 0) << "exactly 300 s old is fresh";
  EXPECT_EQ(shownNumbers(*page), QStringList{u"cached"_s});

  cacheOrders("[" + order("cached", R"("status":3)") + "]", model->now() - 301'000);
  auto older = open();
  EXPECT_EQ(listRequests(), 1);
  // The list was fetched a moment ago, so only the force makes this load send a request.
  Tasks::spawn(older->load(true));
  rest();
  EXPECT_EQ(listRequests(), 2) << "forced";
  EXPECT_TRUE(older->orders()->isEmpty()) << "the live list replaces the cached one";
}

TEST_F(OrdersPageTest, StoredCopyStaysWhenTheLiveListFails) {
  // The stored copy and the live list are two routes. The first fills the page, so the failure of
  // the second has a list to fall back on and stays silent.
  routes.json("GET /v1/orders?cached=1", "[" + order("stored", R"("status":3)") + "]");
  routes.error("GET /v1/orders", u"服务器错误"_s, QString(), 500);
  auto page = open();
  EXPECT_EQ(shownNumbers(*page), QStringList{u"stored"_s});
  EXPECT_FALSE(page->error());
  EXPECT_FALSE(model->toast());
}

TEST_F(OrdersPageTest, FailureWithoutAListShowsTheErrorCard) {
  routes.error("GET /v1/orders", u"服务器错误"_s, QString(), 500);
  auto page = open();
  ASSERT_TRUE(page->emptyCard());
  ASSERT_TRUE(page->emptyCard()->actionButton());
  EXPECT_EQ(page->error(), u"服务器错误"_s);
  // The route is scripted anew before the click, as the retry reads it at once.
  routes.json("GET /v1/orders", "null");
  page->emptyCard()->actionButton()->click();
  rest();
  EXPECT_FALSE(page->error());
  ASSERT_TRUE(page->orders());
  EXPECT_TRUE(page->orders()->isEmpty()) << "a null list is an empty one";

  routes.error("GET /v1/orders", u"登录已失效"_s, u"auth"_s, 401);
  // The retry left a fresh empty list in the cache. Without dropping it the next page would be
  // served from there and not meet the auth error.
  model->forget({u"orders"_s});
  auto signedOut = open();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_FALSE(signedOut->error()) << "the sign-in ended; the page keeps its state";
}

// Orders past the core link's reply cap: the page says so in its own words,
// offers no retry, and neither its visits nor the home screen's read the
// list to the cap again.
TEST_F(OrdersPageTest, OrdersOverTheCapSayTooLargeWithoutARetryOrAReadLoop) {
  // Both routes answer over the cap, so the sum of their counts below shows that the first such
  // answer also spares the second read.
  routes.set("GET /v1/orders?cached=1", overTheCap());
  routes.set("GET /v1/orders", overTheCap());
  auto page = open();
  EXPECT_TRUE(page->tooLarge());
  EXPECT_FALSE(page->error()) << "not a failure to retry";
  ASSERT_TRUE(page->emptyCard());
  EXPECT_EQ(page->emptyCard()->actionButton(), nullptr) << "no retry that cannot succeed";
  QStringList texts;
  for (const TextLabel* label : page->emptyCard()->findChildren<TextLabel*>())
    texts << label->text();
  EXPECT_TRUE(texts.contains(u"订单过多"_s)) << texts.join(u" | "_s).toStdString();
  EXPECT_TRUE(texts.contains(u"订单列表太大，无法在这里显示。"_s))
      << texts.join(u" | "_s).toStdString();
  const int reads = count(u"GET /v1/orders?cached=1"_s) + listRequests();
  EXPECT_EQ(reads, 1) << "one read for the visit";

  // A second page learns of the cap from what the first one left behind, without a request of its
  // own.
  auto again = open();
  EXPECT_TRUE(again->tooLarge());
  // Three refreshes for the home screen with ten seconds after each also give both open pages'
  // reload loops time to run, if they had any.
  for (int visit = 0; visit < 3; ++visit) {
    model->features.refreshPendingOrder(false);
    step(10'000);
  }
  EXPECT_EQ(count(u"GET /v1/orders?cached=1"_s) + listRequests(), 1)
      << "visits of this page and of the home screen read nothing more";
  EXPECT_FALSE(model->toast());
}

TEST_F(OrdersPageTest, AnOrderSeenUnpaidTurningPaidStartsOneFollowUp) {
  routes.json("GET /v1/orders", "[" + order("A") + "," + order("B") + "]");
  auto page = open();
  // Not set at all, although two unpaid orders came in: a first load has no earlier list to
  // compare with.
  EXPECT_FALSE(model->memo<qint64>(u"planChange"_s)) << "a first load never follows up";

  // Statuses 3 and 1 both count as paid. The changes arrive in one load and are answered together,
  // so the memo goes to 1 and not 2.
  routes.json("GET /v1/orders",
              "[" + order("A", R"("status":3)") + "," + order("B", R"("status":1)") + "]");
  Tasks::spawn(page->load(true));
  rest();
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1) << "two orders turned paid: one follow-up";

  // D has to be seen unpaid first, or its later payment would be ignored for that reason and not
  // for being a top-up.
  routes.json("GET /v1/orders", "[" + order("D", R"("period":"deposit")") + "]");
  Tasks::spawn(page->load(true));
  rest();
  routes.json("GET /v1/orders", "[" + order("D", R"("period":"deposit","status":3)") + "," +
                                    order("N", R"("status":3)") + "]");
  Tasks::spawn(page->load(true));
  rest();
  EXPECT_EQ(model->memo<qint64>(u"planChange"_s), 1)
      << "neither a top-up nor an order never seen unpaid follows up";
}

TEST_F(OrdersPageTest, TheFollowUpComparesEachOrderWithItsOwnNumberWhereverTheListPutsIt) {
  routes.json("GET /v1/orders",
              "[" + order("A") + "," + order("B") + "," + order("C", R"("status":3)") + "]");
  auto page = open();
  // Forced, as the list is still fresh and a plain load would not ask for the new answer.
  const auto reloadWith = [&](const QByteArray& list) {
    routes.json("GET /v1/orders", list);
    Tasks::spawn(page->load(true));
    rest();
  };
  // Each row: the next answer, and the follow-ups counted after it.
  const struct {
    QByteArray list;
    // A running total, not the change of the step; empty as long as no follow-up has happened.
    std::optional<qint64> followUps;
    const char* why;
  } steps[] = {
      {"[" + order("A") + "," + order("B", R"("total":99)") + "," + order("C", R"("status":3)") +
           "]",
       std::nullopt, "the same numbers and states in the same places: nothing turned paid"},
      {"[" + order("A") + "," + order("B", R"("status":3)") + "," + order("C", R"("status":3)") +
           "]",
       1, "the same places, one turned paid"},
      {"[" + order("A") + "," + order("B", R"("status":3)") + "," + order("C", R"("status":3)") +
           "]",
       1, "unchanged again: no second follow-up"},
      {"[" + order("N") + "," + order("C", R"("status":3)") + "," + order("A", R"("status":3)") +
           "," + order("B", R"("status":3)") + "]",
       2, "a new order on top and the list reordered: A found by its number"},
      {"[" + order("C", R"("status":3)") + "," + order("N", R"("status":3)") + "," +
           order("A", R"("status":3)") + "," + order("B", R"("status":3)") + "]",
       3, "two swapped in place, one of them turned paid"},
  };
  // The order of the steps matters, since each answer is compared with the one before. In the
  // fourth, place 0 goes from unpaid A to unpaid N and places 1 and 2 stay paid, so a comparison
  // by place would miss that A was paid.
  for (const auto& step : steps) {
    reloadWith(step.list);
    EXPECT_EQ(model->memo<qint64>(u"planChange"_s), step.followUps) << step.why;
  }
}

TEST_F(OrdersPageTest, ReloadsEvery10SecondsWhileAnOrderWaits) {
  routes.json("GET /v1/orders", "[" + order("A", R"("status":1)") + "]");
  auto page = open();
  // The generation counts the starts of the reload loop, so it tells a loop that goes on from one
  // that was started again.
  EXPECT_EQ(page->waitGeneration(), 1) << "an activating order is worth following";
  ASSERT_EQ(listRequests(), 1);
  step(10'000);
  EXPECT_EQ(listRequests(), 2);
  EXPECT_EQ(page->waitGeneration(), 1) << "the loop's own loads never restart it";
  routes.json("GET /v1/orders", "[" + order("A", R"("status":3)") + "]");
  // This third request brings the paid order and ends the loop; the minute that follows would have
  // held six more.
  step(10'000);
  EXPECT_EQ(listRequests(), 3);
  step(60'000);
  EXPECT_EQ(listRequests(), 3) << "nothing waits any more";
}

TEST_F(OrdersPageTest, ReloadLoopStopsAfter180Reloads) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  auto page = open();
  // Taken as a base, so the counts below are of the loop's reloads alone.
  const int first = listRequests();
  // The clock moves one interval at a time, so each sleep of the loop ends and its load finishes
  // before the next begins.
  sleepThrough(OrdersPage::kReloadMs, 180);
  EXPECT_EQ(listRequests(), first + 180);
  step(60'000);
  EXPECT_EQ(listRequests(), first + 180);
  // The last reload is only a minute old, so this load is served from the cache. That is why one
  // more interval leads to first + 181 and not to 182.
  Tasks::spawn(page->load(false));
  rest();
  EXPECT_EQ(page->waitGeneration(), 2) << "a load without force starts a fresh count";
  step(OrdersPage::kReloadMs);
  EXPECT_EQ(listRequests(), first + 181);
}

TEST_F(OrdersPageTest, APageLeftInMidSleepReloadsNoMore) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  auto page = open();
  // Half an interval: the loop is asleep when the page is destroyed, and waking later it must
  // neither load nor touch the page.
  step(5000);
  page.reset();
  const int before = listRequests();
  step(60'000);
  EXPECT_EQ(listRequests(), before);
}

TEST_F(OrdersPageTest, CardShowsTheCostAndItsActions) {
  // A cost 1000 + 500 cents, so its card says ¥15.00. B has neither amounts nor a plan, and its
  // missing total reads as ¥0.00.
  routes.json("GET /v1/orders", "[" + order("A", R"("total":1000,"balance":500)") + "," +
                                    R"({"trade_no":"B","status":3})" + "]");
  auto page = open();
  const QList<OrderCard*> cards = page->cards();
  ASSERT_EQ(cards.size(), 2);
  const auto texts = [](QWidget* card) {
    QStringList list;
    for (TextLabel* label : card->findChildren<TextLabel*>()) list << label->text();
    return list;
  };
  EXPECT_TRUE(texts(cards[0]).contains(u"¥15.00"_s));
  EXPECT_TRUE(texts(cards[1]).contains(u"¥0.00"_s));
  EXPECT_EQ(cards[0]->actionButton()->text(), u"继续支付"_s);
  EXPECT_EQ(cards[1]->actionButton()->text(), u"详情 ›"_s);

  // The caller owns the menu a card builds.
  std::unique_ptr<QMenu> menu(cards[0]->contextMenu());
  QStringList entries;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) entries << action->text();
  }
  EXPECT_EQ(entries, (QStringList{u"继续支付"_s, u"查看详情"_s, u"复制订单号"_s, u"取消订单"_s}));
  std::unique_ptr<QMenu> paidMenu(cards[1]->contextMenu());
  // Separators would be counted here too, so a paid order has two plain entries and neither paying
  // nor cancelling among them.
  EXPECT_EQ(paidMenu->actions().size(), 2);

  cards[0]->copyTradeNo();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"A"_s);
  // Copying gives no toast; the clipboard is the only effect checked.
  EXPECT_FALSE(model->toast());

  cards[0]->actionButton()->click();
  auto cashier = buildTop<CashierPage>();
  ASSERT_TRUE(cashier);
  EXPECT_EQ(cashier->tradeNo(), u"A"_s);
}

TEST_F(OrdersPageTest, CancellingFromACardRefreshesEverythingOnce) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  auto page = open();
  const int generation = page->waitGeneration();
  ScriptedReply slow = ScriptedReply::json("{}");
  // The delay keeps the first cancellation under way while the second is asked for. With an
  // immediate reply the two could follow each other and the guard would go untested.
  slow.delay = std::chrono::milliseconds(100);
  routes.set("POST /v1/orders/cancel", slow);
  // Scripted before the cancellation, so the reload it causes already finds the order closed.
  routes.json("GET /v1/orders", "[" + order("A", R"("status":2)") + "]");
  OrderCard* card = page->cards().first();
  // The pending order must be known beforehand, or its absence at the end would prove nothing.
  ASSERT_TRUE(ShopActions::of(*model).pendingOrder());
  const int before = mark();
  // Watches from before the cancellation, so no announcement on the way is missed.
  QSignalSpy announced(model.get(), &AppModel::changed);
  Tasks::spawn(card->cancel());
  // The second call finds the order being cancelled and sends nothing, hence the single POST
  // below.
  Tasks::spawn(card->cancel());
  EXPECT_TRUE(card->cancelling());
  rest();
  EXPECT_EQ(since(before).count(u"POST /v1/orders/cancel"_s), 1);
  EXPECT_EQ(lastBody(u"/v1/orders/cancel"_s), (QJsonObject{{"trade_no", "A"}}));
  EXPECT_EQ(model->toast(), u"订单已取消"_s);
  EXPECT_EQ(since(before).count(u"GET /v1/account"_s), 1);
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 1)
      << "the page's forced reload is the one read, for the pending order as well";
  EXPECT_FALSE(ShopActions::of(*model).pendingOrder()) << "the cancelled order no longer waits";
  EXPECT_GT(announced.count(), 0) << "views of the pending order hear of it";
  EXPECT_EQ(shownNumbers(*page), QStringList{u"A"_s});
  EXPECT_EQ(page->shown().first().status, 2);
  // The reload after a cancellation is forced, and a forced load leaves the loop's count as it
  // was.
  EXPECT_EQ(page->waitGeneration(), generation) << "the forced reload restarts no loop";
  // The card is asked for again because the reload may have changed which widget shows the order.
  EXPECT_FALSE(page->cards().first()->cancelling());
}

// The card goes while its order is being cancelled (the list closed meanwhile):
// the pending order is still read again, or the home screen and the account
// page would go on offering the cancelled order for payment.
TEST_F(OrdersPageTest, ACardGoneMidCancelStillRefreshesThePendingOrder) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  auto page = open();
  ScriptedReply slow = ScriptedReply::json("{}");
  // Leaves time to destroy the page before the reply comes.
  slow.delay = std::chrono::milliseconds(100);
  routes.set("POST /v1/orders/cancel", slow);
  routes.json("GET /v1/orders", "[" + order("A", R"("status":2)") + "]");
  ASSERT_TRUE(ShopActions::of(*model).pendingOrder());
  const int before = mark();
  Tasks::spawn(page->cards().first()->cancel());
  // The card goes with its page while the task still waits, so what follows the reply must not
  // rely on either.
  page.reset();
  rest();
  EXPECT_EQ(model->toast(), u"订单已取消"_s);
  // No page is left to reload its list, so this one read is the pending order's own refresh.
  EXPECT_EQ(since(before).count(u"GET /v1/orders"_s), 1);
  EXPECT_FALSE(ShopActions::of(*model).pendingOrder()) << "the cancelled order no longer waits";
}

TEST_F(OrdersPageTest, TheStatusChipStaysVisibleOnAHoveredCard) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  auto page = open();
  page->resize(640, 600);
  page->show();
  rest();
  OrderCard* card = page->cards().first();
  const QList<Chip*> chips = card->findChildren<Chip*>();
  ASSERT_FALSE(chips.isEmpty());
  const Chip* chip = chips.first();
  // The hover is sent as an event, so the test does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(card->upperArea(), &enter);
  ASSERT_TRUE(card->hovered());
  const QImage shot = card->grab().toImage();
  // This is the chip's left edge at half its height, in the card's coordinates.
  const QPoint middle = chip->mapTo(card, QPoint(0, chip->height() / 2));
  // Two pixels in from the edge lie on the chip's fill, before its text; four past the right edge
  // lie on the tinted card. Equal colours would mean the chip has vanished into the tint.
  const QColor inside = shot.pixelColor(middle + QPoint(2, 0));
  const QColor beside = shot.pixelColor(middle + QPoint(chip->width() + 4, 0));
  EXPECT_NE(inside.rgb(), beside.rgb()) << "the chip's fill matches the hover tint around it";
}

TEST_F(OrdersPageTest, FailedCancelIsOnlyAToast) {
  routes.json("GET /v1/orders", "[" + order("A") + "]");
  routes.error("POST /v1/orders/cancel", u"登录已失效"_s, u"auth"_s, 401);
  auto page = open();
  OrderCard* card = page->cards().first();
  Tasks::spawn(card->cancel());
  rest();
  // The same auth error that ends the session when a list load meets it is shown here as a
  // message, and the phase stays main.
  EXPECT_EQ(model->toast(), u"登录已失效"_s);
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_FALSE(card->cancelling());
}

TEST_F(OrdersPageTest, ClosingTheDetailsReloadsWithoutForce) {
  routes.json("GET /v1/orders", "[" + order("A", R"("status":3)") + "]");
  // The dialog loads its order from its own route, apart from the list.
  routes.json("GET /v1/orders/detail?trade_no=A", order("A", R"("status":3)"));
  auto page = open();
  page->cards().first()->upperArea()->click();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialogWidth(), 480);
  auto detail = buildDialog<OrderDetailView>();
  ASSERT_TRUE(detail);
  rest();
  const int before = listRequests();
  // The closing triggers a load without force, which finds the list fresh and sends nothing.
  model->dismissDialog();
  rest();
  EXPECT_EQ(listRequests(), before) << "the list is fresh and unchanged";

  // With the list stale, a second report of closing would now send a request. The unchanged count
  // shows that destroying the view after its dismissal reports nothing.
  model->markStale({u"orders"_s});
  detail.reset();  // a view that goes away also counts as closed, once
  rest();
  EXPECT_EQ(listRequests(), before);
}

// 1,000 orders, the first awaiting payment, the rest paid.
QByteArray manyOrders() {
  QByteArray json = "[";
  for (int i = 0; i < 1000; ++i) {
    if (i) json += ',';
    json +=
        order(u"T"_s + QString::number(i), i == 0 ? QString() : QStringLiteral(R"("status":3)"));
  }
  return json + "]";
}

void scrollToEnd(QWidget* page) {
  // The page is expected to hold a scroll area; the bar moves by value, without wheel or key
  // events.
  QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
  bar->setValue(bar->maximum());
  // The grid assigns cards to the new position while events are processed, so cards() is up to
  // date only after this.
  QCoreApplication::processEvents();
}

TEST_F(OrdersPageTest, ALongListMakesCardsOnlyForTheOrdersInSightAndAnUnchangedReloadKeepsThem) {
  routes.json("GET /v1/orders", manyOrders());
  auto page = open();
  EXPECT_EQ(page->grid()->count(), 1000);
  const QList<OrderCard*> cards = page->cards();
  ASSERT_FALSE(cards.isEmpty());
  // A loose limit: the exact number depends on the card height, but it must not grow with the 1000
  // orders.
  EXPECT_LT(cards.size(), 20);
  EXPECT_EQ(cards.first()->order().trade_no, u"T0"_s);
  EXPECT_EQ(page->grid()->columns(), 2);
  // With two columns, cards 0 and 2 stand in different rows, one unpaid and the other paid.
  EXPECT_EQ(cards[0]->height(), cards[2]->height()) << "every card as tall as the tallest";

  Tasks::spawn(page->load(true));
  rest();
  // The lists hold pointers, so this asks for the same widgets in the same order, not for equal
  // content.
  EXPECT_EQ(page->cards(), cards) << "the same answer keeps the cards";

  page->setTab(u"paid"_s);
  // T0 is the only unpaid order, so the paid tab begins with T1.
  EXPECT_EQ(page->cards().first()->order().trade_no, u"T1"_s);
  page->setTab(u"all"_s);
  scrollToEnd(page.get());
  EXPECT_EQ(page->cards().last()->order().trade_no, u"T999"_s);
}

TEST_F(OrdersPageTest, AReloadThatBringsNothingNewPaintsNothingAndOneChangeRepaintsItsCard) {
  routes.json("GET /v1/orders", manyOrders());
  auto page = open();
  // Paints left over from opening are done first, so they are not counted as the reload's.
  QCoreApplication::processEvents();
  {
    // Lives in its own block, so this counter is gone before the next one starts watching.
    PaintCounter paints(page.get());
    Tasks::spawn(page->load(true));
    rest();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.painted, QStringList());
  }
  // The third order changes its status: its card and the tabs change, no other card.
  QByteArray changed = manyOrders();
  // The replacement looks for the exact text that manyOrders() wrote for T2, so both must build
  // the order with the same fields.
  changed.replace(order(u"T2"_s, QStringLiteral(R"("status":3)")),
                  order(u"T2"_s, QStringLiteral(R"("status":4)")));
  // If the text were not found, the list would be unchanged and the checks below would pass
  // without testing anything.
  ASSERT_NE(changed, manyOrders());
  routes.json("GET /v1/orders", changed);
  const QList<OrderCard*> cards = page->cards();
  // Watches the card of T1, the direct neighbour of the one that changes.
  PaintCounter paints(cards.at(1));
  Tasks::spawn(page->load(true));
  rest();
  QCoreApplication::processEvents();
  EXPECT_EQ(page->cards(), cards);
  EXPECT_EQ(paints.painted, QStringList()) << "the second card shows what it showed";
}

TEST_F(OrdersPageTest, ACancellationStaysWithItsOrderWhenItsCardShowsAnotherOne) {
  routes.json("GET /v1/orders", manyOrders());
  auto page = open();
  ScriptedReply slow = ScriptedReply::json("{}");
  // Long enough for the scrolling down and back up to happen while the cancellation still runs.
  slow.delay = std::chrono::milliseconds(300);
  routes.set("POST /v1/orders/cancel", slow);
  OrderCard* card = page->cards().first();
  Tasks::spawn(card->cancel());
  ASSERT_TRUE(card->cancelling());
  scrollToEnd(page.get());
  // The card now shows an order near the end, which no cancellation concerns.
  EXPECT_NE(card->order().trade_no, u"T0"_s);
  EXPECT_FALSE(card->cancelling());
  QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
  bar->setValue(0);
  QCoreApplication::processEvents();
  ASSERT_EQ(page->cards().first()->order().trade_no, u"T0"_s);
  // Whichever widget shows T0 now takes the state from the order, so the cancellation is visible
  // again.
  EXPECT_TRUE(page->cards().first()->cancelling());
  rest();
  EXPECT_FALSE(page->cards().first()->cancelling());
}

// The stored copy shows an order unpaid and the live list, a moment later,
// activating: its card changes height class while the new list is first laid
// out. At every turn on the way, each card of the list is in sight.
TEST_F(OrdersPageTest, AnOrderThatChangesItsHeightClassAsTheListFirstShowsNeverHidesACard) {
  // Written out by hand so the live list can differ from the stored one in the status of T1 alone.
  const QByteArray stored =
      R"([{"trade_no":"T1","status":0,"total":100},)"
      R"({"trade_no":"T2","status":3,"total":100},{"trade_no":"T3","status":3,"total":100}])";
  QByteArray live = stored;
  live.replace(R"("T1","status":0)", R"("T1","status":1)");
  // The live answer arrives at different moments of the first layout: at once, or after a few more
  // turns of the event loop.
  for (const int delay : {0, 5, 20, 60}) {
    SCOPED_TRACE(delay);
    // Drops the list the previous delay left in the cache, or the page would show that and skip
    // the change under test.
    model->forget({u"orders"_s});
    routes.json("GET /v1/orders?cached=1", stored);
    ScriptedReply later = ScriptedReply::json(live);
    later.delay = std::chrono::milliseconds(delay);
    routes.set("GET /v1/orders", later);
    // Built here and not with open(), whose rest() would run past the turns that are to be looked
    // at.
    auto page = std::make_unique<OrdersPage>(*model);
    page->resize(760, 900);
    page->show();
    VirtualGrid* grid = page->grid();
    // Ends once all three cards exist and the first shows the live status. The limit on turns
    // keeps a page that does not get there from hanging the test.
    for (int turn = 0;
         turn < 400 && !(page->cards().size() == 3 && page->cards().first()->order().status == 1);
         ++turn) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // Before the grid is visible and holds the three orders there is nothing to judge.
      if (!grid->isVisible() || grid->count() != 3) continue;
      int inSight = 0;
      for (qsizetype i = 0; i < 3; ++i) {
        QWidget* cell = grid->cellAt(i);
        // A card counts only if it is visible and stands exactly in its own non-empty cell; one
        // left at an old place or without a size counts as hidden.
        if (cell && cell->isVisible() && cell->geometry() == grid->cellRect(i) &&
            !grid->cellRect(i).isEmpty())
          ++inSight;
      }
      // None at all is accepted as a list not yet laid out. One or two would be the gap this test
      // is about.
      EXPECT_TRUE(inSight == 3 || inSight == 0)
          << "turn " << turn << ": " << inSight << " of 3 cards";
    }
    rest();
    EXPECT_EQ(page->cards().size(), 3);
  }
}

// The focused order cancelled from its own menu, opened by the menu key, on
// the tab of unpaid orders: its card goes, and the keyboard stays in the list
// on the order that came to its place.
TEST_F(OrdersPageTest, CancellingTheFocusedOrderFromItsMenuLeavesTheFocusOnItsNeighbour) {
  routes.json("GET /v1/orders", "[" + order("A") + "," + order("B") + "," + order("C") + "]");
  auto page = open();
  // focusWidget() reports a widget only within the active window, so the page is activated before
  // focus is compared.
  QApplication::setActiveWindow(page.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  page->setTab(u"pending"_s);
  rest();
  VirtualGrid* grid = page->grid();
  grid->setFocus(Qt::TabFocusReason);
  grid->setCurrentIndex(1);
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  // Tab moves from the grid into the current card, whose button then has the focus that is lost
  // when the card goes.
  QCoreApplication::sendEvent(grid, &tab);
  ASSERT_EQ(QApplication::focusWidget(), page->cards().at(1)->actionButton()) << "B's card";

  routes.json("POST /v1/orders/cancel", "{}");
  // B comes back closed, so the pending tab drops it and C moves from index 2 to 1.
  routes.json("GET /v1/orders",
              "[" + order("A") + "," + order("B", R"("status":2)") + "," + order("C") + "]");
  // The card's own menu, as the menu key opens it.
  std::unique_ptr<QMenu> menu(page->cards().at(1)->contextMenu());
  QAction* cancel = nullptr;
  // The entry is found by its text, so the test does not depend on its place in the menu.
  for (QAction* action : menu->actions()) {
    if (action->text() == u"取消订单"_s) cancel = action;
  }
  ASSERT_NE(cancel, nullptr);
  cancel->trigger();
  rest();
  EXPECT_EQ(shownNumbers(*page), (QStringList{u"A"_s, u"C"_s}));
  // The focused button went away with B's card; the grid itself takes the focus, so the keys keep
  // working in the list.
  EXPECT_EQ(QApplication::focusWidget(), grid);
  // The index stays, and the order under it is now C.
  EXPECT_EQ(grid->currentIndex(), 1);
  QCoreApplication::sendEvent(grid, &tab);
  EXPECT_EQ(QApplication::focusWidget(), page->cards().at(1)->actionButton())
      << "C's card, the next stop";
}

// The list's current card is the card's one stop for opening it (Return):
// Tab goes on to its button, not to its upper part first, and then out of
// the list, not into the next card.
TEST_F(OrdersPageTest, ACardIsOneStopForOpeningItThenItsButton) {
  routes.json("GET /v1/orders", "[" + order("A") + "," + order("B", R"("status":3)") + "]");
  auto page = open();
  VirtualGrid* grid = page->grid();
  grid->setFocus(Qt::TabFocusReason);
  grid->setCurrentIndex(0);
  QList<QWidget*> walked;
  for (int i = 0; i < 2; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Sent to whatever has the focus at that moment, as the first Tab has already moved it off the
    // grid.
    QCoreApplication::sendEvent(QApplication::focusWidget(), &tab);
    walked.append(QApplication::focusWidget());
  }
  EXPECT_EQ(walked.first(), page->cards().at(0)->actionButton());
  // The second Tab leaves the grid although B's card follows: a card that is not current is no
  // stop.
  EXPECT_FALSE(TabStops::holds(grid, walked.last()));
}

TEST_F(OrdersPageTest, TheKeyboardOpensTheCurrentOrder) {
  routes.json("GET /v1/orders", manyOrders());
  // Only T3 has a detail route here, the order that the two keys below lead to.
  routes.json("GET /v1/orders/detail?trade_no=T3", order("T3", R"("status":3)"));
  auto page = open();
  VirtualGrid* grid = page->grid();
  grid->setFocus(Qt::TabFocusReason);
  // Right goes from 0 to 1, and Down adds one row of two columns: 1 + 2 = 3.
  for (int key : {Qt::Key_Right, Qt::Key_Down}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
  }
  EXPECT_EQ(grid->currentIndex(), 3);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return goes to the grid, not to a card, and opens the order at the current index.
  QCoreApplication::sendEvent(grid, &enter);
  ASSERT_TRUE(model->dialog());
  auto detail = buildDialog<OrderDetailView>();
  ASSERT_TRUE(detail);
  // The order is there only after the dialog's load has finished, and it is read through below.
  rest();
  ASSERT_TRUE(detail->order());
  EXPECT_EQ(detail->order()->trade_no, u"T3"_s);
}

}  // namespace
}  // namespace shop_test
