// The decoding regimes of the wire records: required and optional keys,
// strict JSON types, whole integers, lists that fail as a whole.
#include "core/AnswerTypes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Decides for many small JSON answers whether a record type accepts or refuses them, then looks
// closer at a few decoded values. decodes() reduces Wire::decodeAnswer to a yes or no, which lets
// records of different types share one table of RegimeCase rows. The Regime test runs once per row
// and compares that answer with the expected one. A row says nothing about the values that come
// out; the separate Decoding tests check those.
template <class T>
bool decodes(const QByteArray& json) {
  return Wire::decodeAnswer<T>(json).has_value();
}

// One row of the table. The name also becomes part of the test's name, so it must be unique and
// consist of letters, digits or underscores; GoogleTest stops at registration otherwise.
struct RegimeCase {
  const char* name;
  // Holds one instantiation of decodes(). The record type is hidden behind the common signature,
  // so the rows can stand in one list.
  std::function<bool(const QByteArray&)> decode;
  QByteArray json;
  // True when decoding must yield a value, false when the whole answer must be refused.
  bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RegimeCase. A failing row is then shown by its name instead of by a dump of its bytes.
void PrintTo(const RegimeCase& c, std::ostream* os) { *os << c.name; }

// No shared setup is needed; the fixture only ties the tests to their parameter type.
class Regime : public ::testing::TestWithParam<RegimeCase> {};

TEST_P(Regime, AcceptsOrRefusesTheAnswer) {
  const RegimeCase& c = GetParam();
  // The JSON is added to the message because the comparison alone would print two booleans.
  EXPECT_EQ(c.decode(c.json), c.accepted) << c.json.toStdString();
}

// A present key of the wrong type refuses the answer instead of falling back to a default:
// {"logged_in":1} fails, while a null there passes. Whole numbers go by value, not by spelling:
// 3.0 and 1e3 pass, 1.5 and "3" do not, and 9223372036854775807, the largest signed 64-bit value,
// passes while one more fails. One bad element fails its list and the answer around it. A
// top-level null passes for std::optional<Account> but not for Ticket. Nesting of 100 arrays is
// accepted and 10000 refused; 1000 brackets inside a string do not count as nesting.
INSTANTIATE_TEST_SUITE_P(
    Records, Regime,
    ::testing::Values(
        // Control and nodes.
        RegimeCase{"HelloEmpty", decodes<Hello>, "{}", true},
        RegimeCase{"HelloNullKeys", decodes<Hello>, R"({"version":null,"logged_in":null})", true},
        RegimeCase{"HelloFlagAsNumber", decodes<Hello>, R"({"logged_in":1})", false},
        RegimeCase{"HelloUnknownKeys", decodes<Hello>, R"({"future":{"x":[1]},"version":"2"})",
                   true},
        RegimeCase{"HelloArray", decodes<Hello>, "[]", false},
        RegimeCase{"InfoCodeFractional", decodes<Info>, R"({"version_code":1.5})", false},
        RegimeCase{"InfoCodeWholeFloat", decodes<Info>, R"({"version_code":3.0})", true},
        RegimeCase{"InfoCodeTooLarge", decodes<Info>, R"({"version_code":9223372036854775808})",
                   false},
        RegimeCase{"InfoCodeLargest", decodes<Info>, R"({"version_code":9223372036854775807})",
                   true},
        RegimeCase{"InfoCodeExponent", decodes<Info>, R"({"version_code":1e3})", true},
        RegimeCase{"InfoCodeAsString", decodes<Info>, R"({"version_code":"3"})", false},
        RegimeCase{"StatusSkewNegative", decodes<CoreStatus>, R"({"clock_skew":-121})", true},
        RegimeCase{"NodeListEmpty", decodes<NodeList>, "{}", true},
        RegimeCase{"NodeWithoutTagFailsList", decodes<NodeList>,
                   R"({"nodes":[{"tag":"A"},{"type":"vmess"}]})", false},
        RegimeCase{"NodeTagNull", decodes<NodeList>, R"({"nodes":[{"tag":null}]})", false},
        RegimeCase{"LatencyNonInteger", decodes<NodeList>, R"({"latency":{"A":12,"B":"fast"}})",
                   false},
        RegimeCase{"LatencyFractional", decodes<NodeList>, R"({"latency":{"A":12.5}})", false},
        RegimeCase{"LatencyNegative", decodes<NodeList>, R"({"latency":{"A":-1}})", true},
        RegimeCase{"TrafficComplete", decodes<Traffic>, R"({"up":1,"down":2})", true},
        RegimeCase{"TrafficMissingDown", decodes<Traffic>, R"({"up":1})", false},
        RegimeCase{"TrafficNullUp", decodes<Traffic>, R"({"up":null,"down":2})", false},
        RegimeCase{"ConflictsNameNotString", decodes<Conflicts>, R"({"vpn":[1]})", false},
        RegimeCase{"LogLineWithoutSource", decodes<LogList>,
                   R"({"lines":[{"level":3,"text":"t","at":1}]})", true},
        RegimeCase{"LogLineWithoutAt", decodes<LogList>, R"({"lines":[{"level":3,"text":"t"}]})",
                   false},
        RegimeCase{"LogLineLevelFractional", decodes<LogList>,
                   R"({"lines":[{"level":2.5,"text":"t","at":1}]})", false},
        // Account.
        RegimeCase{"AccountEmpty", decodes<Account>, "{}", true},
        RegimeCase{"AccountBalanceString", decodes<Account>, R"({"balance":"100"})", false},
        RegimeCase{"AccountResetDayNegative", decodes<Account>, R"({"reset_day":-1})", true},
        RegimeCase{"AccountNullable", decodes<std::optional<Account>>, "null", true},
        RegimeCase{"GuestSuffixesMixed", decodes<GuestConfig>, R"({"email_suffixes":["a.com",2]})",
                   false},
        // Activity and support.
        RegimeCase{"ConnectionsNull", decodes<std::optional<QList<ConnItem>>>, "null", true},
        RegimeCase{"ConnectionsSecondWithoutId", decodes<std::optional<QList<ConnItem>>>,
                   R"([{"id":"a"},{"host":"x"}])", false},
        RegimeCase{"ConnectionsNotAList", decodes<std::optional<QList<ConnItem>>>, R"({"id":"a"})",
                   false},
        RegimeCase{"NoticeIdAsString", decodes<std::optional<QList<Notice>>>, R"([{"id":"7"}])",
                   false},
        RegimeCase{"NoticeLinesNull", decodes<std::optional<QList<Notice>>>,
                   R"([{"id":7,"lines":null}])", true},
        RegimeCase{"TicketLevelAsString", decodes<Ticket>, R"({"id":1,"level":"1"})", false},
        RegimeCase{"TicketLevelAsNumber", decodes<Ticket>, R"({"id":1,"level":1})", true},
        RegimeCase{"TicketNull", decodes<Ticket>, "null", false},
        RegimeCase{"TicketMessageBad", decodes<Ticket>, R"({"id":1,"messages":[{"is_me":"yes"}]})",
                   false},
        // Rules and updates.
        RegimeCase{"RulesCustomIncomplete", decodes<RulesInfo>,
                   R"({"custom":[{"id":"a","type":"DOMAIN","value":"x"}]})", false},
        RegimeCase{"RulesLineUnknownKeys", decodes<RulesInfo>,
                   R"({"default":[{"type":"MATCH","id":5,"extra":1}]})", true},
        RegimeCase{"UpdateDoneFractional", decodes<UpdateInfo>, R"({"done":10.25})", false},
        // Shop and orders.
        RegimeCase{"PlanIdAsString", decodes<std::optional<QList<StorePlan>>>, R"([{"id":"3"}])",
                   false},
        RegimeCase{"PlanWithoutPeriods", decodes<std::optional<QList<StorePlan>>>, R"([{"id":3}])",
                   true},
        RegimeCase{"PeriodWithoutAmount", decodes<std::optional<QList<StorePlan>>>,
                   R"([{"id":3,"periods":[{"key":"month_price"}]}])", false},
        RegimeCase{"PayMethodFeeFractional", decodes<std::optional<QList<PayMethod>>>,
                   R"([{"id":1,"fee_percent":1.5}])", true},
        RegimeCase{"PayMethodFeeAsString", decodes<std::optional<QList<PayMethod>>>,
                   R"([{"id":1,"fee_percent":"1.5"}])", false},
        RegimeCase{"OrderWithoutTradeNo", decodes<std::optional<QList<Order>>>,
                   R"([{"trade_no":"a"},{"status":1}])", false},
        RegimeCase{"OrderOnlyTradeNo", decodes<Order>, R"({"trade_no":"a"})", true},
        RegimeCase{"OrderFlagAsNumber", decodes<CheckoutResult>, R"({"paid":1})", false},
        RegimeCase{"OrderStatusEmpty", decodes<OrderStatus>, "{}", true},
        RegimeCase{"CouponTypeFractional", decodes<Coupon>, R"({"type":2.5})", false},
        RegimeCase{"OrderResultUnknownKeys", decodes<OrderResult>, R"({"trade_no":"T","extra":[]})",
                   true},
        // Wallet.
        RegimeCase{"InviteEmpty", decodes<std::optional<InviteInfo>>, "{}", true},
        RegimeCase{"InviteBadLog", decodes<std::optional<InviteInfo>>,
                   R"({"logs":[{"get_amount":"5"}]})", false},
        RegimeCase{"DayWithoutDown", decodes<std::optional<QList<DayTraffic>>>,
                   R"([{"date":"2024-05-01","up":1}])", false},
        RegimeCase{"DayUpAsString", decodes<std::optional<QList<DayTraffic>>>,
                   R"([{"date":"2024-05-01","up":"1","down":2}])", false},
        RegimeCase{"GiftRewardsNotObject", decodes<GiftPreview>, R"({"rewards":[]})", false},
        RegimeCase{"GiftRewardsNull", decodes<GiftResult>, R"({"rewards":null})", true},
        // Not JSON at all.
        RegimeCase{"EmptyBody", decodes<std::optional<Ignored>>, "", false},
        RegimeCase{"InvalidUtf8InString", decodes<Hello>, "{\"version\":\"\xff\"}", false},
        RegimeCase{"TrailingGarbage", decodes<Hello>, "{} x", false},
        RegimeCase{"TooDeep", decodes<Ignored>, QByteArray(10000, '[') + QByteArray(10000, ']'),
                   false},
        RegimeCase{"DeepButFine", decodes<Ignored>, QByteArray(100, '[') + QByteArray(100, ']'),
                   true},
        RegimeCase{"BracketsInStringsDoNotCount", decodes<Hello>,
                   "{\"version\":\"" + QByteArray(1000, '[') + "\\\"\"}", true}),
    [](const ::testing::TestParamInfo<RegimeCase>& info) { return std::string(info.param.name); });

TEST(Decoding, OptionalKeysAbsentOrNullHoldNoValue) {
  // Covers both ways to have no value: version is null and slogan is absent. Neither may turn into
  // an empty string, and neither disturbs app_name.
  const auto hello = Wire::decodeAnswer<Hello>(R"({"version":null,"app_name":"Y"})");
  // The optional is dereferenced below, so a refused answer has to end the test here.
  ASSERT_TRUE(hello);
  EXPECT_FALSE(hello->version);
  EXPECT_FALSE(hello->slogan);
  EXPECT_EQ(hello->app_name, QString("Y"));
}

TEST(Decoding, EmptyListStaysAPresentEmptyList) {
  const auto config = Wire::decodeAnswer<GuestConfig>(R"({"email_suffixes":[]})");
  // Two separate conditions: the answer was accepted, and the list is present. An empty list must
  // not collapse into the no-value state that an absent or null key has.
  ASSERT_TRUE(config && config->email_suffixes);
  EXPECT_TRUE(config->email_suffixes->isEmpty());
}

TEST(Decoding, NodesKeepTheCoreOrderAndAllFields) {
  // B comes before A, and A is the selected node. Sorting by tag or moving the selected node to
  // the front would therefore show up in the checks below.
  const auto list = Wire::decodeAnswer<NodeList>(
      R"({"nodes":[{"tag":"B","type":"vmess","region":"JP","udp_only":false},{"tag":"A"}],"selected":"A"})");
  ASSERT_TRUE(list && list->nodes);
  ASSERT_EQ(list->nodes->size(), 2);
  // Node B has all four keys, so this comparison also catches a value that lands in the wrong
  // member.
  EXPECT_EQ(list->nodes->at(0), (NodeMeta{"B", QString("vmess"), QString("JP"), false}));
  // Node A has nothing but its tag. The three optional members must hold no value instead of an
  // empty string or false.
  EXPECT_EQ(list->nodes->at(1), (NodeMeta{"A", std::nullopt, std::nullopt, std::nullopt}));
  // Equality must tell an absent udp_only from one that is false. If it did not, the check above
  // would also pass for a decoder that fills in false.
  EXPECT_NE(list->nodes->at(1), (NodeMeta{"A", std::nullopt, std::nullopt, false}));
}

// Rule lines get their id while decoding, not from the answer, so the same bytes decoded twice
// give different ids. An id therefore identifies a line within one decoded answer and cannot be
// used to find that line again in the next one.
TEST(Decoding, RuleLinesGetFreshIdentities) {
  const QByteArray json = R"({"default":[{"type":"MATCH"}]})";
  const auto first = Wire::decodeAnswer<RulesInfo>(json);
  const auto second = Wire::decodeAnswer<RulesInfo>(json);
  ASSERT_TRUE(first && second);
  // The list sits under the key "default" in the JSON. The member has a trailing underscore
  // because default is a C++ keyword.
  EXPECT_NE(first->default_->first().id, second->default_->first().id);
}

TEST(Decoding, UnicodeTextSurvives) {
  // Covers both spellings of non-ASCII text: raw UTF-8 in the email and JSON escapes in the
  // reason. The raw string literal leaves the escapes for the JSON decoder to resolve.
  const auto account =
      Wire::decodeAnswer<Account>(R"({"email":"用户@例子.中国","reason":"\u00e9\ud83d\ude00"})");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->email, QString("用户@例子.中国"));
  EXPECT_EQ(account->reason, QString::fromUtf8("é😀"));
}

}  // namespace
