/*
 * Runs a TicketsPage against scripted route replies and checks what it draws, which requests it
 * sends and what it leaves in the model: toast, dialog, sign-in phase and stored list. A typical
 * test sets its routes, calls open(), acts on the page, lets pending work finish with settle() or
 * moves time with advance(), then compares request counts taken before and after. Routes have to
 * be set before open(), because showing the page already starts its load. A route replaced later
 * affects only the requests that follow, which is how one test plays a first answer and then a
 * different reload.
 */
#include "SupportFixture.h"

#include "base/L.h"
#include "support/NewTicketDialog.h"
#include "support/TicketCard.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "ui/controls/Busy.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/EmptyCard.h"
#include "ui/text/TextLabel.h"

#include "harness/OverTheCap.h"
#include "harness/PaintCounter.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace support_test {
namespace {

// Ticket 7 is open with markup and a two-line preview, 8 is closed although replied, and 9 lacks
// subject, level, time and closed, with a preview of nothing but white space.
const QByteArray kMixed =
    R"([{"id":7,"subject":"<b>VPN</b> 断线<BR/>A &amp; B","level":5,"replied":true,"updated_at":1700000000,)"
    R"("preview":"line1\r\nline2"},)"
    R"({"id":8,"subject":"已解决","closed":true,"replied":true,"level":1},)"
    R"({"id":9,"preview":"  \n "}])";
const QByteArray kAllClosed =
    R"([{"id":1,"closed":true},{"id":2,"closed":true},{"id":3,"closed":true}])";

// Holds the page under test. Tests that must act before the first load fill page_ themselves
// instead of calling open().
class TicketsPageTest : public SupportTest {
 protected:
  // The load begins with show(), and settle() lets it finish, so callers get a page that already
  // has its answer or its error. The fixed size also bounds how many cards fit in view, which the
  // long-list test depends on.
  TicketsPage& open() {
    page_ = std::make_unique<TicketsPage>(*model);
    page_->resize(760, 900);
    page_->show();
    settle();
    return *page_;
  }

  // Holds a reply back for ms milliseconds, so a test can look at or act on the page while the
  // request is still under way.
  ScriptedReply slow(const QByteArray& body, int ms = 300) {
    ScriptedReply reply = ScriptedReply::json(body);
    reply.delay = std::chrono::milliseconds(ms);
    return reply;
  }

  // The page is built on *model, so it goes before the base fixture takes its own state down.
  void TearDown() override {
    page_.reset();
    SupportTest::TearDown();
  }

  std::unique_ptr<TicketsPage> page_;
};

TEST_F(TicketsPageTest, EmptyListShowsItsPanelAndNoCountLine) {
  TicketsPage& page = open();
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_EQ(page.countLine(), nullptr);
  EXPECT_TRUE(page.cards().isEmpty());
  EXPECT_TRUE(page.tickets()->isEmpty());
  // One visit asks twice, for the stored copy and for the live list. The two routes are counted
  // apart: a prefix match would give 2 on the next line.
  EXPECT_EQ(count(u("GET /v1/tickets?cached=1")), 1);
  EXPECT_EQ(count(u("GET /v1/tickets")), 1);
}

TEST_F(TicketsPageTest, CardsShowStateSubjectPreviewAndPriorityInTheCoresOrder) {
  routes.json("GET /v1/tickets", kMixed);
  TicketsPage& page = open();
  ASSERT_NE(page.countLine(), nullptr);
  // Tickets 7 and 9 are open and 8 is closed, hence 2 of 3.
  EXPECT_EQ(page.countLine()->text(), L::format(u("%d 个问题处理中"), 2));
  const QList<TicketCard*> cards = page.cards();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards[0]->id(), 7);
  // Tags are dropped, the upper-case <BR/> turns into a line break and &amp; is decoded.
  EXPECT_EQ(cards[0]->subjectLabel()->text(), u("VPN 断线\nA & B"));
  ASSERT_NE(cards[0]->previewLabel(), nullptr);
  // The carriage return and the line feed each become one space, so two spaces stand between the
  // words.
  EXPECT_EQ(cards[0]->previewLabel()->text(), u("line1  line2"));
  EXPECT_EQ(cards[0]->priorityLabel()->text(), u("高优先级"));
  EXPECT_FALSE(cards[0]->timeLabel()->text().isEmpty());
  ASSERT_NE(cards[0]->closeButton(), nullptr);

  EXPECT_EQ(cards[1]->closeButton(), nullptr);  // closed wins over replied
  EXPECT_EQ(cards[1]->priorityLabel()->text(), u("中优先级"));
  QMenu* closedMenu = cards[1]->makeMenu();
  // A closed ticket's menu has no close action. The caller owns what makeMenu() returns, hence the
  // delete.
  EXPECT_EQ(closedMenu->actions().size(), 1);
  delete closedMenu;

  EXPECT_EQ(cards[2]->subjectLabel()->text(), QString());
  // A preview of only white space makes no label at all, while a missing subject still has its
  // label, with empty text.
  EXPECT_EQ(cards[2]->previewLabel(), nullptr);
  EXPECT_EQ(cards[2]->priorityLabel()->text(), u("低优先级"));
  EXPECT_EQ(cards[2]->timeLabel()->text(), QString());
  ASSERT_NE(cards[2]->closeButton(), nullptr);  // closed absent counts as open
}

TEST_F(TicketsPageTest, AllClosedCountsEveryTicketAndTheFormOpens) {
  routes.json("GET /v1/tickets", kAllClosed);
  TicketsPage& page = open();
  // With no open ticket left the line changes its wording and counts the whole list, 3 here,
  // rather than saying 0 are in progress.
  EXPECT_EQ(page.countLine()->text(), L::format(u("%d 个工单 · 全部已关闭"), 3));
  page.createButton()->click();
  settle();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 480);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_NE(buildDialog<NewTicketDialog>(), nullptr);
}

TEST_F(TicketsPageTest, AnOpenTicketBlocksANewOneWithAToast) {
  // No closed field means open, so this single ticket is enough to block a new one.
  routes.json("GET /v1/tickets", R"([{"id":4,"replied":false}])");
  TicketsPage& page = open();
  page.createButton()->click();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(model->toast(), u("存在未关闭的工单，请在原工单中跟进或先关闭它"));
}

TEST_F(TicketsPageTest, NewTicketBeforeTheFirstAnswerAsksTheCoreItself) {
  // The page is never shown in this test, so no load has run and create() has no list to consult;
  // it has to wait for this delayed answer.
  routes.set(u("GET /v1/tickets"), slow(R"([{"id":4}])", 400));
  page_ = std::make_unique<TicketsPage>(*model);
  Tasks::spawn(page_->create());  // before the page ever loaded
  settle();
  EXPECT_EQ(model->toast(), u("存在未关闭的工单，请在原工单中跟进或先关闭它"));
  EXPECT_FALSE(model->hasMemo(u("tickets")));  // the cache is the loads' to write

  // When that fetch fails, the form opens anyway.
  routes.error(u("GET /v1/tickets"), u("网络错误"), QString(), 500);
  // A second page that has not loaded either, so create() must fetch again and meets the error.
  // The first run raised only a toast, so a dialog found below comes from this one.
  auto fresh = std::make_unique<TicketsPage>(*model);
  Tasks::spawn(fresh->create());
  settle();
  EXPECT_TRUE(model->dialog().has_value());
  // Opening the form after a failed fetch does not pass the list off as loaded.
  EXPECT_FALSE(fresh->tickets().has_value());
}

TEST_F(TicketsPageTest, AStoredCopyShowsFirstAndTheLiveListReplacesIt) {
  routes.json("GET /v1/tickets?cached=1", R"([{"id":1,"subject":"stored"}])");
  // The delay keeps the live list behind the stored one, leaving a moment in which only ticket 1
  // is there.
  routes.set(u("GET /v1/tickets"), slow(R"([{"id":2,"subject":"live"}])"));
  page_ = std::make_unique<TicketsPage>(*model);
  QList<qint64> seen;
  Tasks::spawn(page_->load(false));
  while (!page_->tickets()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Read before settle(), since the live list would replace it by then. The loop above ends as
  // soon as any list has arrived.
  seen.append(page_->tickets()->first().id);
  settle();
  seen.append(page_->tickets()->first().id);
  EXPECT_EQ(seen, (QList<qint64>{1, 2}));
  EXPECT_LT(model->memoAge(u("tickets")), 1);
}

TEST_F(TicketsPageTest, AFreshCacheAnswersTheRetryButtonButNotTheForcedLoads) {
  routes.json("GET /v1/tickets", R"([{"id":1}])");
  TicketsPage& page = open();
  // Counts are compared with this value because open() has already made requests of its own.
  const int asked = count(u("GET /v1/tickets"));
  Tasks::spawn(page.load(false));  // as "重试" would
  settle();
  EXPECT_EQ(count(u("GET /v1/tickets")), asked);
  Tasks::spawn(page.load(true));
  settle();
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
}

TEST_F(TicketsPageTest, FailedFirstLoadOffersRetryAndLaterFailuresStaySilent) {
  routes.error(u("GET /v1/tickets"), u("服务商暂时不可用"), QString(), 500);
  TicketsPage& page = open();
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_EQ(page.error(), u("服务商暂时不可用"));
  ASSERT_NE(page.panel()->actionButton(), nullptr);

  routes.json("GET /v1/tickets", R"([{"id":1}])");
  // The failed load left nothing fresh stored, so the retry does reach the route and gets the new
  // answer.
  page.panel()->actionButton()->click();
  settle();
  EXPECT_EQ(page.panel(), nullptr);
  EXPECT_EQ(page.cards().size(), 1);
  EXPECT_FALSE(page.error());

  routes.error(u("GET /v1/tickets"), u("服务商暂时不可用"), QString(), 500);
  // Lets the refresh timer fire once against the failing route. The list already shown stays, with
  // no panel and no toast.
  advance(30'000);
  EXPECT_EQ(page.cards().size(), 1);
  EXPECT_EQ(page.panel(), nullptr);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(TicketsPageTest, ExpiredSignInDuringTheLoadReturnsToSignIn) {
  // The auth code is what sets this failure apart: the model's phase changes to sign-in.
  routes.error(u("GET /v1/tickets"), u("登录已失效"), u("auth"), 401);
  open();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(TicketsPageTest, RefreshesEvery30SecondsOnlyWhileShown) {
  TicketsPage& page = open();
  // From here the count goes up by 1 after 30 s, stays there through 60 s hidden, and goes up by 1
  // more when the page is shown again.
  const int asked = count(u("GET /v1/tickets"));
  EXPECT_TRUE(page.refreshing());
  advance(30'000);
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
  page.hide();
  EXPECT_FALSE(page.refreshing());
  advance(60'000);
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
  page.show();  // back on screen: a forced load and a new timer
  settle();
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 2);
}

// Tickets past the core link's reply cap: the page says so without a retry,
// and its 30 s timer does not read the list to the cap again; a new visit
// is the user's, and reads once.
TEST_F(TicketsPageTest, TicketsOverTheCapSayTooLargeAndTheTimerReadsThemNoMore) {
  routes.set(u("GET /v1/tickets?cached=1"), overTheCap());
  routes.set(u("GET /v1/tickets"), overTheCap());
  TicketsPage& page = open();
  // Sums both routes, so a read counts whichever of the two it goes to.
  const auto reads = [this] {
    return count(u("GET /v1/tickets")) + count(u("GET /v1/tickets?cached=1"));
  };
  const int afterVisit = reads();
  EXPECT_LE(afterVisit, 2);
  EXPECT_TRUE(page.tooLarge());
  // Too large is a state of its own, not an error, and its panel therefore has no action button.
  EXPECT_FALSE(page.error());
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_EQ(page.panel()->actionButton(), nullptr);
  QStringList texts;
  for (const TextLabel* label : page.panel()->findChildren<TextLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(u("工单过多"))) << texts.join(u(" | ")).toStdString();
  EXPECT_TRUE(texts.contains(u("工单列表太大，无法在这里显示。")));
  // Four timer periods, 120 s in all.
  for (int tick = 0; tick < 4; ++tick) advance(30'000);
  EXPECT_EQ(reads(), afterVisit) << "the timer reads nothing more";
  page.hide();
  page.show();  // a new visit
  settle();
  EXPECT_EQ(reads(), afterVisit + 1);
  EXPECT_TRUE(page.tooLarge());
}

TEST_F(TicketsPageTest, ClosingSendsOneRequestKeepsTheButtonsOffAndReloads) {
  routes.json("GET /v1/tickets", R"([{"id":7}])");
  // The slow reply keeps the close under way while the lines below try to start it again.
  routes.set(u("POST /v1/tickets/close"), slow("{}"));
  TicketsPage& page = open();
  TicketCard* card = page.cards().first();
  QMenu* before = card->makeMenu();  // opened before the first close, still offering it
  card->closeButton()->click();
  card->closeButton()->click();
  // Third attempt, through a menu built while closing was still allowed. Its last action is the
  // close, and the ticket's closing mark has to stop it just as it stops the second click.
  before->actions().last()->trigger();
  delete before;
  EXPECT_TRUE(page.isClosing(7));
  EXPECT_FALSE(Busy::pressable(card->closeButton()));
  QMenu* menu = card->makeMenu();
  EXPECT_FALSE(menu->actions().last()->isEnabled());
  delete menu;
  const int asked = count(u("GET /v1/tickets"));

  // Swapped in while the close is still waiting, so the reload that follows it finds the ticket
  // closed.
  routes.json("GET /v1/tickets", R"([{"id":7,"closed":true}])");
  settle();
  EXPECT_EQ(count(u("POST /v1/tickets/close")), 1);
  EXPECT_EQ(lastBody(u("POST /v1/tickets/close")).value(u("id")).toInteger(), 7);
  EXPECT_EQ(model->toast(), u("工单已关闭"));
  EXPECT_FALSE(page.isClosing(7));
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
  // The card is looked up again, as the reload may have put another one in its place.
  EXPECT_EQ(page.cards().first()->closeButton(), nullptr);
}

TEST_F(TicketsPageTest, AFailedCloseShowsTheCoresMessageAndStillReloads) {
  routes.json("GET /v1/tickets", R"([{"id":7}])");
  routes.error(u("POST /v1/tickets/close"), u("工单不存在"), QString(), 404);
  TicketsPage& page = open();
  const int asked = count(u("GET /v1/tickets"));
  // A failed close still clears the closing mark and reloads; otherwise the ticket's buttons would
  // stay off.
  Tasks::spawn(page.close(7));
  settle();
  EXPECT_EQ(model->toast(), u("工单不存在"));
  EXPECT_FALSE(page.isClosing(7));
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
}

TEST_F(TicketsPageTest, TheConversationOpensAt600AndItsEndReloadsTheList) {
  routes.json("GET /v1/tickets", R"([{"id":7}])");
  routes.json("POST /v1/tickets/get", R"({"id":7,"replied":true,"messages":[]})");
  TicketsPage& page = open();
  page.cards().first()->openButton()->click();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 600);
  TicketChat* chat = buildDialog<TicketChat>();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->id(), 7);
  // Taken with the conversation still open, so the one extra request can only come from its end.
  const int asked = count(u("GET /v1/tickets"));
  model->dismissDialog();
  settle();
  EXPECT_EQ(count(u("GET /v1/tickets")), asked + 1);
}

TEST_F(TicketsPageTest, AConversationEndedBySignInExpiryReloadsNothing) {
  routes.json("GET /v1/tickets", R"([{"id":7}])");
  routes.error(u("POST /v1/tickets/get"), u("登录已失效"), u("auth"), 401);
  TicketsPage& page = open();
  page.openChat(7);
  TicketChat* chat = buildDialog<TicketChat>();
  ASSERT_NE(chat, nullptr);
  const int asked = count(u("GET /v1/tickets"));
  // The chat's own load meets the expired sign-in. That ends the conversation too, but the list
  // must not be asked for again.
  Tasks::spawn(chat->load());
  settle();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_EQ(count(u("GET /v1/tickets")), asked);
}

// Tickets 1000 down to 1, the first one open, each record ending in more.
QByteArray thousandTickets(const QByteArray& more = {}) {
  QByteArray list = "[";
  for (int i = 0; i < 1000; ++i) {
    if (i) list += ',';
    // For i = 0 this gives id 1000, open, subject "工单 0"; for i = 999 id 1, closed. The text in
    // more goes before the closing brace, so it has to begin with a comma.
    list += R"({"id":)" + QByteArray::number(1000 - i) + R"(,"closed":)" + (i ? "true" : "false") +
            R"(,"subject":"工单 )" + QByteArray::number(i) + R"(")" + more + "}";
  }
  return list + "]";
}

TEST_F(TicketsPageTest, ALongListMakesCardsOnlyForTheTicketsInSightAndKeepsTheViewAcrossReloads) {
  const QByteArray list = thousandTickets();
  routes.json("GET /v1/tickets", list);
  TicketsPage& page = open();
  EXPECT_EQ(page.countLine()->text(), L::format(u("%d 个问题处理中"), 1)) << "every ticket counted";
  EXPECT_EQ(page.grid()->count(), 1000);
  // The grid knows 1000 entries, yet only those near the view have a card widget.
  EXPECT_LT(page.cards().size(), 30);

  QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  // Lets the grid make the cards for the new scroll position before they are read.
  QCoreApplication::processEvents();
  const qint64 topId = page.cards().at(2)->id();
  const int top = page.cards().at(2)->mapTo(&page, QPoint()).y();
  // Makes this ticket current as well, so the reload has both a position and a current entry to
  // keep.
  page.grid()->setCurrentIndex(page.grid()->indexOf(topId));

  // A new ticket on top: what the user looked at stays where it was.
  routes.json("GET /v1/tickets", R"([{"id":5000,"subject":"新工单"},)" + list.mid(1));
  // The new list is the old one without its opening bracket, behind ticket 5000, so every old
  // ticket moves down one index. Keeping the scroll value or the index as a number would show the
  // wrong ticket.
  advance(30'000);
  QCoreApplication::processEvents();
  // Searched by id, because the card widget for this ticket need not be the same object after the
  // reload.
  TicketCard* same = nullptr;
  for (TicketCard* card : page.cards()) {
    if (card->id() == topId) same = card;
  }
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->mapTo(&page, QPoint()).y(), top);
  EXPECT_EQ(page.grid()->keys().at(page.grid()->currentIndex()), ListKey(topId));
}

TEST_F(TicketsPageTest, TheRegularReloadWithTheSameTicketsPaintsNothing) {
  routes.json("GET /v1/tickets", thousandTickets(R"(,"preview":"最新回复")"));
  TicketsPage& page = open();
  // Finishes the paints left over from opening, which would otherwise be counted below.
  QCoreApplication::processEvents();
  const int asked = count(u("GET /v1/tickets"));
  PaintCounter paints(&page);
  advance(30'000);
  QCoreApplication::processEvents();
  // Shows that the reload took place; without it, no paints would prove nothing.
  EXPECT_GT(count(u("GET /v1/tickets")), asked);
  EXPECT_EQ(paints.painted, QStringList());
}

// The list's current card is the card's one stop for opening it (Return):
// Tab goes on to its buttons, not to its upper part first, and then out of
// the list, not into the next card.
TEST_F(TicketsPageTest, ACardIsOneStopForOpeningItAndReturnOpensIt) {
  routes.json("GET /v1/tickets", kMixed);
  TicketsPage& page = open();
  ASSERT_EQ(page.cards().size(), 3);
  auto* grid = page.findChild<VirtualGrid*>();
  ASSERT_NE(grid, nullptr);
  grid->setFocus(Qt::TabFocusReason);
  settle();
  QList<QWidget*> walked;
  for (int i = 0; i < 3; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Each Tab goes to whichever widget has the focus at that moment, so the walk follows the real
    // focus order.
    QCoreApplication::sendEvent(QApplication::focusWidget(), &tab);
    walked.append(QApplication::focusWidget());
  }
  const TicketCard* first = page.cards().first();
  EXPECT_EQ(walked.mid(0, 2), (QList<QWidget*>{first->closeButton(), first->detailsButton()}));
  // The third stop lies outside the grid, although two more cards follow.
  EXPECT_FALSE(TabStops::holds(grid, walked.at(2)));

  grid->setFocus(Qt::TabFocusReason);
  grid->setCurrentIndex(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Sent to the grid itself, which opens its current entry, index 0.
  QCoreApplication::sendEvent(grid, &enter);
  ASSERT_TRUE(model->dialog().has_value());
  // The test owns the widget that view() builds and deletes it when it ends.
  std::unique_ptr<QWidget> chat(model->dialog()->view());
  EXPECT_NE(qobject_cast<TicketChat*>(chat.get()), nullptr);
}

}  // namespace
}  // namespace support_test
