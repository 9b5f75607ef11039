/*
 * Tests the notices page against canned replies: how it counts and marks unread notices, opens one
 * in a dialog, and behaves when the list is empty, stale, too large or failing. A test sets its
 * route and stored read marks first, then opens the page. The page loads the list through the
 * model, which keeps it between visits, so a test about reloading moves the clock. Read marks live
 * in the defaults, and the unread count is also left in the model's unreadNotices memo.
 */
#include "SupportFixture.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "support/ActivityEmpty.h"
#include "support/NoticeCard.h"
#include "support/NoticeDialog.h"
#include "support/NoticeReads.h"
#include "support/NoticesPage.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/text/TextLabel.h"

#include "harness/ActiveWindow.h"
#include "harness/OverTheCap.h"
#include "harness/PaintCounter.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/paint/FocusRing.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace support_test {
namespace {

// Notice 3 has markup and content, notice 2 only lines, and notice 1 has lines beside a content of
// blanks. A read mark is the id and updated_at joined by a colon, so the marks that fit are
// 3:1765929600, 2:1765670400 and, for want of a time, 1:0.
const QByteArray kThree =
    R"([{"id":3,"title":"<b>春季</b>优惠","content":"<p>正文</p>","created_at":1765929600,"updated_at":1765929600},)"
    R"({"id":2,"title":"维护","lines":["第一行","<i>第二行</i>"],"updated_at":1765670400},)"
    R"({"id":1,"title":"欢迎","lines":["a","b"],"content":" \n "}])";

class NoticesPageTest : public SupportTest {
 protected:
  // Each call is a new visit: it replaces the page but keeps the model with whatever list it
  // holds. A reference returned by an earlier call is dead afterwards.
  NoticesPage& open() {
    page_ = std::make_unique<NoticesPage>(*model);
    page_->resize(760, 900);
    page_->show();
    settle();
    return *page_;
  }
  void TearDown() override {
    // The page was built on the fixture's model, so it goes before the base class cleans up.
    page_.reset();
    SupportTest::TearDown();
  }
  std::unique_ptr<NoticesPage> page_;
};

TEST_F(NoticesPageTest, CountsTheUnreadAndMarksEachCard) {
  routes.json("GET /v1/notices", kThree);
  // Only notice 2 has its mark stored, which leaves 3 and 1 unread.
  defaults().set(QString::fromLatin1(Defaults::kNoticeReads), QStringList{u("2:1765670400")});
  NoticesPage& page = open();
  ASSERT_NE(page.countLine(), nullptr);
  EXPECT_EQ(page.countLine()->text(), u("3 条公告 · 2 条未读"));
  const QList<NoticeCard*> cards = page.cards();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_FALSE(cards[0]->read());
  EXPECT_EQ(cards[0]->markLabel()->text(), u("未读"));
  EXPECT_EQ(cards[0]->markLabel()->color(), Theme::danger());
  EXPECT_TRUE(cards[1]->read());
  EXPECT_EQ(cards[1]->markLabel()->color(), Theme::secondary());
  EXPECT_EQ(cards[1]->dateLabel()->text(), Format::date(1765670400));
  // The memo has to agree with the number in the count line.
  EXPECT_EQ(model->memo<int>(u("unreadNotices")), 2);
}

// Marks are compared as text. A time one second off, 1765929599 against 1765929600, leaves the
// notice unread, and so do spellings that come to the same numbers, such as 01:0 or +1:0.
TEST_F(NoticesPageTest, AMarkReadsANoticeOnlyWhenItIsThatNoticesKeyWordForWord) {
  // Each row: the stored marks, and which of the cards (ids 3, 2, 1) read as read.
  const struct {
    QStringList marks;
    QList<bool> read;
  } cases[] = {
      {{u("1:0")}, {false, false, true}},
      {{u("2:1765670400"), u("3:1765929600")}, {true, true, false}},
      {{u("3:1765929599"), u("2:1765670401")}, {false, false, false}},
      {{u("01:0"), u("1:00"), u("+1:0"), u("1:0 "), u("1"), u(":0"), u("1:"), u("x:0")}, {false, false, false}},
  };
  for (const auto& c : cases) {
    routes.json("GET /v1/notices", kThree);
    defaults().set(QString::fromLatin1(Defaults::kNoticeReads), c.marks);
    // The clock stands still between rows, so the list may come from the model, but the marks have
    // to be read anew by each page.
    NoticesPage& page = open();
    const QList<NoticeCard*> cards = page.cards();
    ASSERT_EQ(cards.size(), 3) << c.marks.join(u' ').toStdString();
    QList<bool> read;
    for (NoticeCard* card : cards) read << card->read();
    EXPECT_EQ(read, c.read) << c.marks.join(u' ').toStdString();
    EXPECT_EQ(model->memo<int>(u("unreadNotices")), int(c.read.count(false))) << c.marks.join(u' ').toStdString();
  }
}

TEST_F(NoticesPageTest, OpeningMarksReadCountsAgainAndShowsTheDialog) {
  routes.json("GET /v1/notices", kThree);
  // With 2 and 1 marked, notice 3 is the one left unread, and it is the first card.
  defaults().set(QString::fromLatin1(Defaults::kNoticeReads),
                 QStringList{u("2:1765670400"), u("1:0")});
  NoticesPage& page = open();
  EXPECT_EQ(model->memo<int>(u("unreadNotices")), 1);
  page.cards()[0]->button()->click();
  // The tick goes up with each opening, even when no new mark is written: 1 here, 2 at the end.
  EXPECT_EQ(page.tick(), 1);
  EXPECT_TRUE(page.cards()[0]->read());
  EXPECT_EQ(page.countLine()->text(), u("3 条公告 · 全部已读"));
  EXPECT_EQ(model->memo<int>(u("unreadNotices")), 0);
  EXPECT_TRUE(NoticeReads::marks(defaults()).contains(u("3:1765929600")));
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 520);
  // No RootView is present to show the dialog, so the test has its view built by hand.
  NoticeDialog* dialog = buildDialog<NoticeDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->body()->html(), u("<p>正文</p>"));
  EXPECT_TRUE(dialog->body()->selectable());

  // A notice already read: nothing written, the marks looked at again.
  const QStringList before = NoticeReads::marks(defaults());
  page.open(page.cards()[1]->notice());
  EXPECT_EQ(NoticeReads::marks(defaults()), before);
  EXPECT_EQ(page.tick(), 2);
}

TEST_F(NoticesPageTest, TheDialogShowsTheLinesWhenThereIsNoContentAndClosesWithItsButton) {
  routes.json("GET /v1/notices", kThree);
  NoticesPage& page = open();
  page.open(page.cards()[2]->notice());
  NoticeDialog* dialog = buildDialog<NoticeDialog>();
  ASSERT_NE(dialog, nullptr);
  // Notice 1's content is only blanks and counts as none, so its lines a and b are used, joined by
  // a line break.
  EXPECT_EQ(dialog->body()->html(), u("a\nb"));
  // Without updated_at the date stays empty rather than showing a date for time zero.
  EXPECT_EQ(dialog->dateLabel()->text(), QString());
  dialog->doneButton()->click();
  EXPECT_FALSE(model->dialog().has_value());
}

// A notice opens on what Return does, "知道了", ringed: a named button, not
// the dialog's nameless view; Return closes it.
TEST_F(NoticesPageTest, TheDialogOpensOnItsButtonRinged) {
  routes.json("GET /v1/notices", kThree);
  RootView root(*model);
  // Qt reports a focus widget only while a window of the program is active, so the root has to be
  // active before the focus can be checked.
  ASSERT_TRUE(showActive(root, {760, 579}));
  model->push([this] { return new NoticesPage(*model); });
  settle();
  auto* page = root.findChild<NoticesPage*>();
  ASSERT_NE(page, nullptr);
  page->open(page->cards()[0]->notice());
  settle();
  // Here the shell builds the dialog itself, which is what puts the focus on the button.
  auto* dialog = qobject_cast<NoticeDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), dialog->doneButton());
  EXPECT_TRUE(FocusRing::shows(dialog->doneButton()));
  QTest::keyClick(dialog->doneButton(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(model->dialog().has_value());
}

// A reader speaks a dialog's texts only when they hold three blank-separated
// words, which a Chinese or Japanese body seldom has: the dialog says its
// date and body, a list's items among them, in its description.
TEST_F(NoticesPageTest, TheDialogIsDescribedByItsDateAndBodyInEveryLanguage) {
  // The list items matter: each must turn up in the description as well as the paragraph before
  // them.
  routes.json("GET /v1/notices",
              R"([{"id":2,"title":"节点维护通知","created_at":1765584000,)"
              R"("content":"<p>以下节点维护：</p><ul><li>美国 02</li><li>德国 01</li></ul>"}])");
  NoticesPage& page = open();
  for (const char* language : {"zh", "en", "ja", "zh-Hant"}) {
    SCOPED_TRACE(language);
    L::apply(QString::fromUtf8(language));
    page.open(page.cards()[0]->notice());
    NoticeDialog* dialog = buildDialog<NoticeDialog>();
    ASSERT_NE(dialog, nullptr);
    const QString description = dialog->accessibleDescription();
    // The date is taken from the dialog because its wording may change with the language. The body
    // is the server's text and stays the same in all four.
    for (const QString& part :
         {dialog->dateLabel()->text(), u("以下节点维护"), u("美国 02"), u("德国 01")})
      EXPECT_TRUE(description.contains(part))
          << part.toStdString() << " in " << description.toStdString();
    model->dismissDialog();
    settle();
  }
  L::apply(u("zh"));
}

TEST_F(NoticesPageTest, AFreshListAsksNothingAndAStaleOneAsksAgain) {
  routes.json("GET /v1/notices", kThree);
  open();
  // The first visit asks twice, once for the cached copy and once for the list itself.
  EXPECT_EQ(count(u("GET /v1/notices?cached=1")), 1);
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  // The clock counts milliseconds: 299 s is still fresh, and one more second makes the 300 s at
  // which the list is stale.
  advance(299'000);
  open();
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  EXPECT_EQ(page_->cards().size(), 3);
  advance(1'000);
  open();
  EXPECT_EQ(count(u("GET /v1/notices")), 2);
  // The cached copy is not asked for again, since the model already holds a list.
  EXPECT_EQ(count(u("GET /v1/notices?cached=1")), 1);
}

TEST_F(NoticesPageTest, EmptyLoadingAndFailedPanels) {
  NoticesPage& page = open();
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_EQ(page.panel()->titleLabel()->text(), u("暂无公告"));
  // An empty list is no failure, so there is nothing to retry.
  EXPECT_EQ(page.panel()->actionButton(), nullptr);

  // Without this the next page would find the list just loaded still fresh and would not reach the
  // failing route.
  model->forget({u("notices")});
  routes.error(u("GET /v1/notices"), u("核心没有响应，请稍后再试"), QString(), 500);
  NoticesPage& failed = open();
  ASSERT_NE(failed.panel(), nullptr);
  EXPECT_EQ(failed.panel()->titleLabel()->text(), u("公告加载失败"));
  EXPECT_EQ(failed.panel()->textLabel()->text(), u("核心没有响应，请稍后再试"));
  ASSERT_NE(failed.panel()->actionButton(), nullptr);

  routes.json("GET /v1/notices", kThree);
  // The retry works in place: the same page drops its panel and fills with cards.
  failed.panel()->actionButton()->click();
  settle();
  EXPECT_EQ(failed.panel(), nullptr);
  EXPECT_EQ(failed.cards().size(), 3);
}

// Notices past the core link's reply cap: the page says so, without a retry,
// and a visit within the list's 300 s reads nothing again.
TEST_F(NoticesPageTest, NoticesOverTheCapSayTooLargeOnceAVisit) {
  routes.set(u("GET /v1/notices"), overTheCap());
  NoticesPage& page = open();
  EXPECT_TRUE(page.tooLarge());
  ASSERT_NE(page.panel(), nullptr);
  EXPECT_EQ(page.panel()->titleLabel()->text(), u("公告过多"));
  EXPECT_EQ(page.panel()->textLabel()->text(), u("公告列表太大，无法在这里显示。"));
  EXPECT_EQ(page.panel()->actionButton(), nullptr);
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  advance(100'000);
  open();
  // The outcome is remembered as a list would be: 100 s later a new page asks nothing.
  EXPECT_EQ(count(u("GET /v1/notices")), 1);
  EXPECT_FALSE(model->toast());
}

TEST_F(NoticesPageTest, AFailedRefreshKeepsTheListAndAnExpiredSignInEndsIt) {
  routes.json("GET /v1/notices", kThree);
  open();
  // Makes the list stale, so that the next visit really asks and meets the error.
  advance(300'000);
  routes.error(u("GET /v1/notices"), u("核心没有响应，请稍后再试"), QString(), 500);
  NoticesPage& page = open();
  EXPECT_EQ(page.cards().size(), 3);
  // With a list to show, the failure puts no panel in its place.
  EXPECT_EQ(page.panel(), nullptr);

  advance(300'000);
  routes.error(u("GET /v1/notices"), u("登录已失效"), u("auth"), 401);
  open();
  // An auth error is not treated like the 500 above: it takes the model back to signing in.
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(NoticesPageTest, TheExcerptUsesTheInlineRendererOnlyForMarkup) {
  routes.json("GET /v1/notices", kThree);
  NoticesPage& page = open();
  QApplication::processEvents();
  // The lines are joined by a blank and the tags around the second one are gone.
  EXPECT_EQ(page.cards()[1]->excerpt()->shownText(), u("第一行 第二行"));
  EXPECT_EQ(page.cards()[2]->excerpt()->shownText(), u("a b"));
  EXPECT_EQ(page.cards()[0]->title()->shownText(), u("春季优惠"));
}

// Notices 1000 down to 1, each with one line.
QByteArray thousandNotices() {
  // None has an updated_at, so the marks that fit them run from 1000:0 to 1:0.
  QByteArray list = "[";
  for (int i = 0; i < 1000; ++i) {
    if (i) list += ',';
    list += R"({"id":)" + QByteArray::number(1000 - i) + R"(,"title":"公告 )" +
            QByteArray::number(i) + R"(","lines":["第一行"]})";
  }
  return list + "]";
}

TEST_F(NoticesPageTest, ALongListCountsEveryNoticeAndTheLastOneOpensFromTheKeyboard) {
  routes.json("GET /v1/notices", thousandNotices());
  defaults().set(QString::fromLatin1(Defaults::kNoticeReads), QStringList{u("1000:0"), u("1:0")});
  NoticesPage& page = open();
  // The count comes from the whole list, 1000 less the two marked, not from the cards that exist.
  EXPECT_EQ(page.countLine()->text(), u("1000 条公告 · 998 条未读"));
  // Cards are built only for the part in view, so their number stays small however long the list
  // is.
  EXPECT_LT(page.cards().size(), 20);

  VirtualGrid* grid = page.grid();
  grid->setFocus(Qt::TabFocusReason);
  // End moves to the last notice and Return opens it. The events go straight to the grid, so the
  // window need not be active.
  for (int key : {Qt::Key_End, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
  }
  NoticeDialog* dialog = buildDialog<NoticeDialog>();
  ASSERT_NE(dialog, nullptr);
  // After the jump the last card built is that of the last notice, which has id 1.
  EXPECT_EQ(page.cards().last()->notice().id, 1);
  EXPECT_TRUE(page.cards().last()->read());
  EXPECT_EQ(page.countLine()->text(), u("1000 条公告 · 998 条未读")) << "it was read already";
}

TEST_F(NoticesPageTest, AReloadWithTheSameNoticesPaintsNothing) {
  routes.json("GET /v1/notices", thousandNotices());
  NoticesPage& page = open();
  QApplication::processEvents();
  // The list has to be stale, or load() would ask nothing and the test would prove nothing.
  advance(300'000);
  // Attached only after the first paints have been delivered, so they are not counted.
  PaintCounter paints(&page);
  Tasks::spawn(page.load());
  settle();
  QApplication::processEvents();
  // Shows that the second request was really made before the lack of paints is judged.
  EXPECT_EQ(count(u("GET /v1/notices")), 2);
  EXPECT_EQ(paints.painted, QStringList());
}

}  // namespace
}  // namespace support_test
