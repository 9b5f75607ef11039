// Values derived from the wire records: plain texts, titles, labels, reward
// rows, identities, and the order-number encoding.
#include "core/AnswerTypes.h"
#include "core/CoreClient.h"
#include "core/HTMLText.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The tests fill wire records by hand or decode them from short JSON, call the methods that derive
// a text, key or choice from them, and compare the result with a literal. No core is contacted and
// the tests share no state, so their order is free. The plain-text rules tested first show up
// again in order titles and gift rows, where plan names arrive with markup.
TEST(HTMLTextPlain, BreaksBecomeLineFeedsTagsGoEntitiesAreReplaced) {
  EXPECT_EQ(HTMLText::plain("<p>Pro&amp;Max</p><BR/>"), "Pro&Max");
  EXPECT_EQ(HTMLText::plain("a<br>b<Br />c<br/ >d"), "a\nb\ncd");
  EXPECT_EQ(HTMLText::plain("&lt;b&gt; &quot;x&quot; &#39;y&#39;&nbsp;z"), "<b> \"x\" 'y' z");
  // Entities are replaced in a single pass: the &lt; that comes out of &amp;lt; is not read again
  // as "<".
  EXPECT_EQ(HTMLText::plain("&amp;lt;"), "&lt;");
  // Space at both ends is trimmed after the tags are gone, which is also why the closing <BR/> of
  // the first case leaves no line feed.
  EXPECT_EQ(HTMLText::plain(" \n <i></i> "), "");
}

// The edges of a tag and of a line break, as the patterns "<br\s*/?>" and
// then "<[^>]+>" read them: a break inside a tag goes with the tag, "<>" and
// a "<" with no ">" after it stay, a tag runs over line feeds and over "<".
TEST(HTMLTextPlain, TagsAndBreaksEndWhereThePatternsEndThem) {
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<a <br> b>x", "x"},
      {"a<>b", "a<>b"},
      {"a < b", "a < b"},
      {"a < b > c", "a  c"},
      {"x<y", "x<y"},
      {"x<p\nclass=\"a\">y</p>", "xy"},
      {"a<b<c>d", "ad"},
      {"1<bR\t\n/>2<br\u3000>3<br//>4", "1\n2\n34"},
      {"<br", "<br"},
      {"a<br>", "a"},
      {"&lt;br&gt;", "<br>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HTMLText::plain(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(OrderTitle, PlainPlanNameAndTranslatedPeriodLabel) {
  Order order;
  order.plan_name = "<p>Pro&amp;Max</p><BR/>";
  EXPECT_EQ(order.title(), "Pro&Max");
  order.period = "month_price";
  order.period_label = "月付";
  EXPECT_EQ(order.title(), "Pro&Max · 月付");
  // The label is still set to 月付; the deposit period alone keeps it out of the title.
  order.period = "deposit";
  EXPECT_EQ(order.title(), "Pro&Max");
  Order labelOnly;
  labelOnly.period_label = "年付";
  // A missing plan name leaves its side empty but keeps the separator. An empty label drops the
  // separator too.
  EXPECT_EQ(labelOnly.title(), " · 年付");
  labelOnly.period_label = "";
  EXPECT_EQ(labelOnly.title(), "");
}

TEST(OrderStatusText, KnownCodesAndUnknown) {
  const struct {
    qint64 code;
    // Codes 0 to 4 have a text; 5 and -1 lie one step outside each end and get the unknown text.
    const char* text;
  } cases[] = {{0, "待支付"}, {1, "开通中"}, {2, "已取消"}, {3, "已完成"},
               {4, "已折抵"}, {5, "未知"},   {-1, "未知"}};
  for (const auto& c : cases) EXPECT_EQ(Order::statusText(c.code), c.text) << c.code;
}

TEST(StorePlanPrices, FirstSubscriptionPeriodAndResetPrice) {
  StorePlan plan;
  EXPECT_FALSE(plan.fromPrice());
  EXPECT_FALSE(plan.resetPrice());
  plan.periods = QList<PlanPeriod>{{"reset_price", std::nullopt, 500},
                                   {"month_price", QString("月付"), 1000},
                                   {"year_price", QString("年付"), 9000}};
  // reset_price comes first in the list and is cheaper, 500 against 1000, yet it is passed over.
  // When it is the only period, there is no starting price at all.
  EXPECT_EQ(plan.fromPrice()->key, "month_price");
  EXPECT_EQ(plan.resetPrice()->amount, 500);
  plan.periods = QList<PlanPeriod>{{"reset_price", std::nullopt, 500}};
  EXPECT_FALSE(plan.fromPrice());
}

TEST(PlanPeriodIdentity, LabelTakesPartInEqualityAndHash) {
  const PlanPeriod labelled{"month_price", QString("月付"), 1000};
  const PlanPeriod bare{"month_price", std::nullopt, 1000};
  EXPECT_NE(labelled, bare);
  EXPECT_EQ(labelled, (PlanPeriod{"month_price", QString("月付"), 1000}));
  EXPECT_EQ(qHash(labelled), qHash(PlanPeriod{"month_price", QString("月付"), 1000}));
  // The repeated value collapses only because equal periods also hash equally, so a field added to
  // equality must not break that.
  EXPECT_EQ((QSet<PlanPeriod>{labelled, bare, labelled}).size(), 2);
}

TEST(PayMethodLabel, NameAndFeeSuffix) {
  PayMethod method;
  method.name = "支付宝";
  EXPECT_EQ(method.label(), "支付宝");
  method.fee_percent = 0;
  EXPECT_EQ(method.label(), "支付宝");
  // The fee prints without trailing zeros, so 2.50 gives 2.5 and 3 gives 3. A fee of 0 is treated
  // like no fee and adds no suffix.
  method.fee_percent = 2.50;
  EXPECT_EQ(method.label(), "支付宝（手续费 2.5%）");
  method.fee_percent = 3;
  EXPECT_EQ(method.label(), "支付宝（手续费 3%）");
  PayMethod nameless;
  nameless.fee_percent = 1.5;
  EXPECT_EQ(nameless.label(), "（手续费 1.5%）");
}

using Rows = QList<QPair<QString, QString>>;

TEST(GiftRewardLines, FixedOrderAndConditions) {
  GiftRewards cent;
  // Balances count hundredths of a yuan: 1 is ¥0.01 and 1000 is ¥10.00.
  cent.balance = 1;
  EXPECT_EQ(cent.lines(), (Rows{{"账户余额", "+ ¥0.01"}}));
  GiftRewards tenYuan;
  tenYuan.balance = 1000;
  EXPECT_EQ(tenYuan.lines(), (Rows{{"账户余额", "+ ¥10.00"}}));

  GiftRewards none;
  // Zero amounts and a false flag give no row, just as unset fields do.
  none.balance = 0;
  none.traffic_bytes = 0;
  none.reset_traffic = false;
  EXPECT_TRUE(none.lines().isEmpty());

  GiftRewards devicesAndPlan;
  devicesAndPlan.device_limit = 5;
  devicesAndPlan.plan_name = "<b>Pro</b>";
  devicesAndPlan.plan_days = 30;
  EXPECT_EQ(devicesAndPlan.lines(), (Rows{{"设备数", "+ 5"}, {"套餐", "Pro · 30 天"}}));

  GiftRewards all;
  all.balance = 250;
  // 1536 / 1024 gives the 1.5 KB expected below.
  all.traffic_bytes = 1536;
  all.expire_days = 7;
  all.reset_traffic = true;
  // The name is plain text of length zero once its tags are gone, yet its row stays. 流量 also
  // labels two rows, so rows cannot be looked up by label.
  all.plan_name = "<i></i>";
  const Rows rows = all.lines();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[1], (QPair<QString, QString>{"流量", "+ 1.5 KB"}));
  EXPECT_EQ(rows[2], (QPair<QString, QString>{"订阅时长", "+ 7 天"}));
  EXPECT_EQ(rows[3], (QPair<QString, QString>{"流量", "重置本周期流量"}));
  EXPECT_EQ(rows[4], (QPair<QString, QString>{"套餐", ""}));
}

TEST(NoticeReadKey, IdAndUpdateTime) {
  Notice notice;
  notice.id = 12;
  notice.updated_at = 345;
  EXPECT_EQ(notice.readKey(), "12:345");
  // A missing updated_at and a null one must give the same key, with 0 as the time.
  const auto absent =
      Wire::decodeAnswer<std::optional<QList<Notice>>>(R"([{"id":7},{"id":7,"updated_at":null}])");
  ASSERT_TRUE(absent && *absent);
  EXPECT_EQ((**absent)[0].readKey(), "7:0");
  EXPECT_EQ((**absent)[1].readKey(), "7:0");
}

TEST(LogLineIdentity, SameTimeAndTextGiveTheSameId) {
  const LogLine a{3, "started", std::nullopt, 1700000000000};
  // The first and third fields differ from those of a, so the equal ids show that neither takes
  // part.
  const LogLine b{1, "started", QString("app"), 1700000000000};
  const LogLine c{3, "stopped", std::nullopt, 1700000000000};
  EXPECT_EQ(a.id(), b.id());
  EXPECT_NE(a.id(), c.id());
  EXPECT_TRUE(a.id().startsWith("1700000000000-"));
}

TEST(ConflictsAny, OnlyVpnTunOrProxyCount) {
  const auto any = [](const QByteArray& json) {
    return Wire::decodeAnswer<Conflicts>(json)->any();
  };
  EXPECT_FALSE(any(R"({"apps":["Other VPN"]})"));
  // An empty text, an empty list and null each count as no conflict.
  EXPECT_FALSE(any(R"({"proxy":"","vpn":[],"tun":null})"));
  EXPECT_TRUE(any(R"({"tun":["utun4"]})"));
  EXPECT_TRUE(any(R"({"vpn":["Work"]})"));
  EXPECT_TRUE(any(R"({"proxy":"127.0.0.1:7890"})"));
}

TEST(ConnItemEquality, AllFieldsTakePart) {
  ConnItem a;
  a.id = "c";
  ConnItem b = a;
  EXPECT_EQ(a, b);
  // The id is the same on both sides, so equality cannot serve to ask whether two items are the
  // same connection.
  a.down = 1;
  b.down = 2;
  EXPECT_NE(a, b);
}

TEST(TradeNumberEncoding, LettersMarksNumbersStayEverythingElseIsEscaped) {
  // Letters, marks and digits of any script stay as they are. The rest is escaped byte by byte in
  // UTF-8, so € becomes three escapes, and even "-", "_", "." and "~" are escaped, though URLs
  // allow them. A lone surrogate has no UTF-8 form and is sent as U+FFFD.
  const struct {
    QString number;
    QString encoded;
  } cases[] = {
      {"2024-01_A", "2024%2D01%5FA"},
      {"a b.c~", "a%20b%2Ec%7E"},
      {"订单٣", "订单٣"},
      {"é", "é"},                                                    // precomposed letter
      {QString::fromUtf8("e\u0301"), QString::fromUtf8("e\u0301")},  // combining mark stays
      {"&=?/%", "%26%3D%3F%2F%25"},
      {"€", "%E2%82%AC"},
      {QString::fromUtf8("😀"), "%F0%9F%98%80"},
      {QString(QChar(0xD800)), "%EF%BF%BD"},  // a lone surrogate is never sent raw
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CoreClient::encodeTradeNo(c.number), c.encoded) << c.number.toStdString();
  EXPECT_EQ(CoreClient::orderStatusPath("A-1"), "/v1/orders/status?trade_no=A%2D1");
}

}  // namespace
