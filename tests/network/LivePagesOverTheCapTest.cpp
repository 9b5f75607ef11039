// The live pages (connections, error log) on a list the core link refuses
// for its size: read again on the back-off, not on every refresh.
#include "NetworkFixture.h"
#include "harness/OverTheCap.h"
#include "model/ReadBackoff.h"
#include "network/ActivityPage.h"
#include "network/LogView.h"
#include "network/LogsPage.h"
#include "support/ActivityEmpty.h"
#include "ui/text/TextLabel.h"

#include <functional>
#include <memory>

namespace network_test {
namespace {

class LivePagesOverTheCap;

struct LivePage {
  const char* name;
  const char* request;
  const char* fits;  // an answer that fits
  qint64 refreshMs;
  // Shows the page, its first read taken.
  std::unique_ptr<QWidget> (LivePagesOverTheCap::*show)();
  // Whether the page says the list is too large.
  std::function<bool(QWidget&)> saysTooLarge;
  friend void PrintTo(const LivePage& c, std::ostream* out) { *out << c.name; }
};

class LivePagesOverTheCap : public NetworkTest, public ::testing::WithParamInterface<LivePage> {
 public:
  std::unique_ptr<QWidget> showConnections() {
    signIn();
    connectTunnel();
    return showPage<ActivityPage>();
  }
  std::unique_ptr<QWidget> showLog() { return showPage<LogsPage>(); }
};

const LivePage kPages[] = {
    {"connections", "GET /v1/connections", R"([{"id":"c1","host":"a.example","live":true}])",
     ActivityPage::kRefreshMs, &LivePagesOverTheCap::showConnections,
     [](QWidget& page) {
       auto& activity = static_cast<ActivityPage&>(page);
       return activity.emptyPanel() && activity.emptyPanel()->isVisibleTo(&page) &&
              activity.emptyPanel()->titleLabel()->text() == u("连接过多");
     }},
    {"error log", "GET /v1/logs", R"({"lines":[],"verbose":false})", LogsPage::kRefreshMs,
     &LivePagesOverTheCap::showLog,
     [](QWidget& page) {
       return static_cast<LogsPage&>(page).view()->placeholderText() ==
              u("日志过大，无法在这里显示。");
     }},
};

TEST_P(LivePagesOverTheCap, AListTooLargeThenSmallIsReadOnTheBackOffAndShownSmall) {
  const LivePage& c = GetParam();
  const QString request = QString::fromLatin1(c.request);
  routes.json(request, c.fits);
  std::unique_ptr<QWidget> page = (this->*c.show)();
  routes.set(request, overTheCap());
  advance(c.refreshMs);
  ASSERT_TRUE(c.saysTooLarge(*page));
  // Refreshes for the rest of a minute, counted from the refusal.
  const auto readsIn = [&](qint64 ms) {
    const int before = count(request);
    for (qint64 passed = 0; passed < ms; passed += c.refreshMs) advance(c.refreshMs);
    return count(request) - before;
  };
  const qint64 ticksInAMinute = ReadBackoff::kFirstWaitMs / c.refreshMs;
  EXPECT_EQ(readsIn((ticksInAMinute - 1) * c.refreshMs), 0);
  routes.json(request, c.fits);
  EXPECT_EQ(readsIn(c.refreshMs), 1) << "a minute after the refusal";
  EXPECT_FALSE(c.saysTooLarge(*page)) << "the list that fits again";
  EXPECT_EQ(readsIn(3 * c.refreshMs), 3) << "every refresh again";

  // Too large again: coming into view again reads it at once.
  routes.set(request, overTheCap());
  advance(c.refreshMs);
  ASSERT_TRUE(c.saysTooLarge(*page));
  page->hide();
  const int before = count(request);
  page->show();
  settle();
  EXPECT_EQ(count(request), before + 1);
  EXPECT_EQ(readsIn(4 * c.refreshMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, LivePagesOverTheCap, ::testing::ValuesIn(kPages));

}  // namespace
}  // namespace network_test
