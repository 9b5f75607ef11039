/*
 * Runs TrafficPage against scripted answers and checks its rows, totals, busy state, errors and
 * what a screen reader is told. Unlike the invitation page, this one is content with a stored
 * copy: the live log is asked for when that copy is null, or on refresh, retry or a forced load.
 * The routes are therefore set before the page is made, and the dates come from the model's clock
 * so that log and page agree on the current month.
 */
#include "WalletFixture.h"

#include "base/L.h"

#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/EmptyCard.h"
#include "ui/text/TextLabel.h"
#include "wallet/TrafficPage.h"
#include "wallet/WalletFeature.h"

#include <QDateTime>

namespace wallet_test {
namespace {

// 64 bits are needed: the 2 GiB of a single day are 2^31 bytes, already more than a signed 32-bit
// number holds.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// Builds a log of consecutive days, newest first, going back from the given date. A day has 1 GiB
// up and 1 GiB down, so it adds 2 GiB to a total. A count of 0 gives an empty array.
QByteArray days(int count, const QDate& first) {
  QByteArray list = "[";
  for (int i = 0; i < count; ++i) {
    if (i) list += ",";
    list += R"({"date":")" + first.addDays(-i).toString(Qt::ISODate).toUtf8() + R"(","up":)" +
            QByteArray::number(kGiB) + R"(,"down":)" + QByteArray::number(kGiB) + "}";
  }
  return list + "]";
}

class TrafficTest : public WalletTest {
 protected:
  std::unique_ptr<TrafficPage> openPage() {
    auto page = std::make_unique<TrafficPage>(*model);
    settle();
    return page;
  }
  int live() const { return count(QStringLiteral("GET /v1/traffic-log")); }
  // Taken from the model's clock, which tests can move, and not from the system's.
  QDate today() const { return QDateTime::fromMSecsSinceEpoch(model->now()).date(); }
};

TEST_F(TrafficTest, AStoredCopyIsShownAsItIsAndRefreshAsksForTheLiveLog) {
  routes.json("GET /v1/traffic-log?cached=1", days(2, today()));
  routes.json("GET /v1/traffic-log", days(3, today()));
  auto page = openPage();
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(page->parts().rows.size(), 2);
  ASSERT_TRUE(page->parts().refresh);
  page->parts().refresh->click();
  // Checked before the answer arrives: while refreshing, the button changes its text and cannot be
  // pressed.
  EXPECT_TRUE(page->refreshing());
  EXPECT_EQ(page->parts().refresh->text(), u("正在刷新…"));
  EXPECT_FALSE(Busy::pressable(page->parts().refresh));
  settle();
  EXPECT_EQ(live(), 1);
  EXPECT_EQ(page->parts().rows.size(), 3);
  EXPECT_EQ(model->toast(), u("流量明细已刷新"));

  // Later visits show the cached table without asking, whatever its age:
  // an hour passes (the machine asleep, so the poll does not run 3600 times).
  clock.sleepThrough(3'600'000);
  settle();
  page = openPage();
  EXPECT_EQ(live(), 1);
  // The new page took the table from the model: neither the stored copy nor the live log was asked
  // for again.
  EXPECT_EQ(count(QStringLiteral("GET /v1/traffic-log?cached=1")), 1);
}

TEST_F(TrafficTest, AScreenReaderReadsEveryDayUnderItsColumnHeaders) {
  Accessibility::install();
  // Installed before the page is made and before its table is asked for an accessible interface.
  WalletFeature::install(*model);
  routes.json("GET /v1/traffic-log?cached=1", days(31, today()));
  auto page = openPage();
  ASSERT_TRUE(page->parts().days);
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(page->parts().days);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->role(), QAccessible::List);
  EXPECT_EQ(table->text(QAccessible::Name), u("每日流量明细"));
  ASSERT_EQ(table->childCount(), 31);
  const QStringList last = page->parts().rows.last();
  // Index 30 is the last of 31 days. The name joins the date with each figure behind its column
  // header, so a row makes sense when heard alone.
  EXPECT_EQ(table->child(30)->text(QAccessible::Name), last[0] + u("，上传 (GB) ") + last[1] +
                                                           u("，下载 (GB) ") + last[2] +
                                                           u("，用量 (GB) ") + last[3]);
}

// In the two-column layout the table has half the page: its headers read in
// full in every language, on a second line where they must.
TEST_F(TrafficTest, ColumnHeadersReadInFullBesideThePlanCard) {
  routes.json("GET /v1/traffic-log?cached=1", days(3, today()));
  // A header that breaks over two lines may differ from its text in the spaces at the break; the
  // remaining characters must all be there.
  const auto withoutBreaks = [](QString text) { return text.remove(u' '); };
  for (const char* language : {"zh", "en", "ja"}) {
    L::apply(QString::fromLatin1(language));
    // Drops the table kept from the previous language, so each page goes through a load of its
    // own.
    model->forget({QStringLiteral("traffic")});
    auto page = openPage();
    page->resize(720, 900);
    page->show();
    settle();
    ASSERT_EQ(page->parts().headers.size(), 4) << language;
    for (TextLabel* header : page->parts().headers) {
      EXPECT_EQ(withoutBreaks(header->shownText()), withoutBreaks(header->text())) << language;
      // The height must hold all lines at the width the column was given, or a second line would
      // be cut off.
      EXPECT_GE(header->height(), header->heightForWidth(header->width())) << language;
    }
  }
  L::apply(QStringLiteral("zh"));
}

TEST_F(TrafficTest, FortyDaysShowThirtyOneRowsAndTheMonthCountsThemAll) {
  routes.json("GET /v1/traffic-log?cached=1", "null");
  routes.json("GET /v1/traffic-log", days(40, today()));
  auto page = openPage();
  EXPECT_EQ(page->parts().rows.size(), 31);
  EXPECT_FALSE(model->toast());  // a first load says nothing
  // A month has at most 31 days, so a log of 40 covers it from its first day. On the 5th the total
  // is 5 × 2 = 10.00 GB; days of the previous month are not counted.
  const qint64 inMonth = today().day();  // days 1…today of this month are in the log
  EXPECT_EQ(page->monthTotal(), inMonth * 2 * kGiB);
  EXPECT_EQ(page->parts().total->text(), QString::number(inMonth * 2) + u(".00 GB"));
}

// An empty log can still be refreshed: its card holds the button, which is
// the keyboard's and a reader's stop there, not the card.
TEST_F(TrafficTest, AnEmptyLogCanStillBeRefreshed) {
  Accessibility::listenForTesting([](QAccessibleEvent*) {});
  // Takes the listener away however the test ends, also when an ASSERT returns early.
  struct Quiet {
    ~Quiet() { Accessibility::listenForTesting({}); }
  } quiet;
  routes.json("GET /v1/traffic-log?cached=1", "[]");
  auto page = openPage();
  ASSERT_TRUE(page->days());
  EXPECT_TRUE(page->days()->isEmpty());
  ASSERT_TRUE(page->parts().refresh);
  EmptyCard* card = nullptr;
  // Climbs from the button through its parents until one is an EmptyCard; without one the loop
  // ends with card still null.
  for (QWidget* w = page->parts().refresh->parentWidget(); w && !card; w = w->parentWidget())
    card = qobject_cast<EmptyCard*>(w);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->focusPolicy(), Qt::NoFocus) << "a second stop beside its own button";
  EXPECT_TRUE(card->accessibleName().isEmpty());
  routes.json("GET /v1/traffic-log", days(1, today()));
  page->parts().refresh->click();
  settle();
  EXPECT_EQ(page->parts().rows.size(), 1);
}

TEST_F(TrafficTest, FailuresAreACardWithoutATableAndAToastWithOne) {
  routes.json("GET /v1/traffic-log?cached=1", "null");
  routes.error("GET /v1/traffic-log", u("服务暂不可用"), QString());
  auto page = openPage();
  EXPECT_EQ(page->error(), u("服务暂不可用"));
  ASSERT_TRUE(page->parts().retry);
  // A retry that succeeds is announced like a refresh, even though the log it brings is empty.
  routes.json("GET /v1/traffic-log", "null");
  page->parts().retry->click();
  settle();
  ASSERT_TRUE(page->days());
  EXPECT_TRUE(page->days()->isEmpty());  // null is an empty log
  EXPECT_EQ(model->toast(), u("流量明细已刷新"));

  routes.json("GET /v1/traffic-log", days(2, today()));
  Tasks::spawn(page->load(true));
  settle();
  // With two rows on screen the same failure becomes a toast, and the rows stay.
  routes.error("GET /v1/traffic-log", u("服务暂不可用"), QString());
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_EQ(model->toast(), u("服务暂不可用"));
  EXPECT_EQ(page->parts().rows.size(), 2);
  EXPECT_FALSE(page->refreshing());

  routes.error("GET /v1/traffic-log", u("登录已过期"), QStringLiteral("auth"));
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(TrafficTest, ALateAnswerDoesNotReachTheNextSignIn) {
  routes.json("GET /v1/traffic-log?cached=1", "null");
  ScriptedReply slow = ScriptedReply::json(days(1, today()));
  slow.delay = std::chrono::milliseconds(300);
  routes.set("GET /v1/traffic-log", slow);
  // Made directly, because openPage() would settle and wait out the 300 ms. The answer must still
  // be on its way when the user signs out.
  auto page = std::make_unique<TrafficPage>(*model);
  model->showAuth();
  run(model->start());
  settle();
  // The late log belonged to the earlier session, so it must not be kept for the new one.
  EXPECT_FALSE(model->hasMemo(QStringLiteral("traffic")));
}

TEST_F(TrafficTest, ThePlanCardFollowsTheAccount) {
  routes.json("GET /v1/traffic-log?cached=1", "[]");
  routes.json("GET /v1/account",
              R"({"state":"ok","used":1073741824,"total":10737418240,"reset_day":0,"plan_content":"  <p>Fast</p> "})");
  // The account is loaded before the page is made. Its 1073741824 of 10737418240 bytes read as 1.0
  // of 10.0 GB, a missing expiry as unlimited and a reset day of 0 as today.
  run(model->reloadAccount());
  shop.canResetTraffic = true;
  auto page = openPage();
  ASSERT_TRUE(page->parts().planCard);
  EXPECT_EQ(page->parts().usageLine->text(), u("已用 1.0 / 10.0 GB"));
  EXPECT_EQ(page->parts().expiry->text(), u("长期有效"));
  EXPECT_EQ(page->parts().reset->text(), u("今天"));
  EXPECT_TRUE(page->parts().description);
  page->parts().resetTraffic->click();
  EXPECT_EQ(shop.resetTraffic, 1);

  // The page stays open: the reload alone must take the card away. The description goes too,
  // although this account still has plan content.
  routes.json("GET /v1/account", R"({"state":"none","plan_content":"x"})");
  run(model->reloadAccount());
  EXPECT_FALSE(page->parts().planCard);
  EXPECT_FALSE(page->parts().description);
}

}  // namespace
}  // namespace wallet_test
