// Every endpoint method and every request of the core's interface, through the
// stand-in core: the request it sends, and what it makes of a canned answer.
#include "core/CoreClient.h"
#include "core/CoreTestUtil.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives CoreClient through a table of calls and checks both directions of each: the request that
// goes out and the value made of the answer. endpointCases() builds the rows. For each row the
// Endpoint test scripts the reply into a new StandInCore, points a client at it, runs callAndCheck
// and then compares the recorded request. Inside the rows, ok() waits for a task, records a
// failure if it did not succeed, and hands over its value. A row must make exactly one request,
// and its reply has to be scripted before the call.
struct EndpointCase {
  const char* name;
  const char* method;
  QString target;
  QByteArray body;   // expected JSON body; empty: no body at all
  QByteArray reply;  // canned status-200 answer
  std::function<void(const CoreClient&)> callAndCheck;
};

// Lets GoogleTest show a failing row by its name. It is found through the namespace of
// EndpointCase, so the two must stay together.
void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.name; }

// Runs a task to its end and unwraps its value. Failure is recorded with EXPECT, which does not
// leave the function, so the caller goes on with a default-constructed T. T therefore needs a
// default constructor, and checks after a failed call may fail as well.
template <class T>
T ok(QCoro::Task<T> task) {
  TaskOutcome<T> outcome = awaitTask(std::move(task));
  // An outcome can fail without an error object, so the message is read only when there is one.
  EXPECT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->message.toStdString()
                                              : "other error");
  return outcome.value.value_or(T{});
}

// Overload for calls that return nothing. As a non-template it is preferred for QCoro::Task<void>,
// and std::monostate fills the place of the value.
void ok(QCoro::Task<> task) {
  const TaskOutcome<std::monostate> outcome = awaitTask(std::move(task));
  EXPECT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->message.toStdString()
                                              : "other error");
}

// Builds the table. A row gives the name, the method, the target, the expected body, the reply and
// the check, in that order. An empty body means that the request must have none, which differs
// from a body of {}. The checks are lambdas without a return value, as ASSERT macros require.
std::vector<EndpointCase> endpointCases() {
  using L = QList<QString>;
  return {
      // Control, nodes, logs.
      {"connect", "POST", "/v1/connect", R"({"node":"HK 01","mode":"rule","tun":true})",
       R"({"state":"running","tun":true,"since":5})",
       [](const CoreClient& core) {
         // The caller passes a node and a mode, yet the expected body also has "tun":true, so the
         // client adds that key itself.
         const CoreStatus status = ok(core.connect("HK 01", "rule"));
         EXPECT_EQ(status.state, QString("running"));
         EXPECT_EQ(status.since, 5);
       }},
      {"setPrefs", "POST", "/v1/prefs", R"({"node":"","mode":"global"})",
       R"({"nodes":[{"tag":"JP","udp_only":true}],"mode":"global","latency":{"JP":80}})",
       [](const CoreClient& core) {
         // An empty node is sent as "node":"" and not left out of the body.
         const NodeList list = ok(core.setPrefs("", "global"));
         // Ends the check before the list is dereferenced, should the answer have decoded without
         // nodes.
         ASSERT_TRUE(list.nodes);
         EXPECT_EQ(list.nodes->first().tag, "JP");
         // value() returns 0 for an unknown tag, so a lost latency entry shows up as 0 instead of
         // 80.
         EXPECT_EQ(list.latency->value("JP"), 80);
       }},
      {"selectNode", "POST", "/v1/select", R"({"node":"JP"})", R"({"switched":true})",
       [](const CoreClient& core) { EXPECT_TRUE(ok(core.selectNode("JP"))); }},
      {"selectNodeWithoutSwitched", "POST", "/v1/select", R"({"node":"JP"})",
       R"({"switched":null})",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.selectNode("JP"))); }},
      {"setKeepConnected", "POST", "/v1/keep-connected", R"({"enabled":true})",
       R"({"supported":true,"enabled":true})",
       [](const CoreClient& core) {
         // Both flags are read from the answer, which reports the state after the change.
         const KeepConnectedState state = ok(core.setKeepConnected(true));
         EXPECT_EQ(state.supported, true);
         EXPECT_EQ(state.enabled, true);
       }},
      {"checkLanPort", "GET", "/v1/lan/check?port=7890", "", R"({"ok":false,"error":"in use"})",
       [](const CoreClient& core) {
         // The port travels in the query string. The call itself succeeds even though the answer
         // says "ok":false: a port in use is a result to look at, not a failed request, so ok()
         // must not complain here.
         const LanCheck check = ok(core.checkLanPort(7890));
         EXPECT_EQ(check.ok, false);
         EXPECT_EQ(check.error, QString("in use"));
       }},
      {"setVerbose", "POST", "/v1/logs/verbose", R"({"on":false})", "null",
       [](const CoreClient& core) { ok(core.setVerbose(false)); }},
      {"logo", "GET", "/v1/logo", "", "\x89PNG",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.logo()), QByteArray("\x89PNG")); }},
      {"exportLogs", "GET", "/v1/logs/export", "", "line one\nline \xff",
       [](const CoreClient& core) {
         // This answer is plain text, not JSON. The byte 0xff is not valid UTF-8 and becomes the
         // replacement character U+FFFD, so one bad byte does not cost the whole log. The logo row
         // above, in contrast, expects its bytes back unchanged.
         EXPECT_EQ(ok(core.exportLogs()), QString("line one\nline ") + QChar(0xFFFD));
       }},
      {"hello", "GET", "/v1/hello", "",
       R"({"version":"1.2","app_name":"Yarvo","logged_in":true,"cleared_proxy":"127.0.0.1:8080"})",
       [](const CoreClient& core) {
         // The checks cover text, a flag and an address with a port, which is passed on as one
         // string without being split.
         const Hello hello = ok(core.hello());
         EXPECT_EQ(hello.app_name, QString("Yarvo"));
         EXPECT_EQ(hello.logged_in, true);
         EXPECT_EQ(hello.cleared_proxy, QString("127.0.0.1:8080"));
       }},
      {"info", "GET", "/v1/info", "",
       R"({"brand_color":"#FF0000","version_code":12,"deposit":true})",
       [](const CoreClient& core) {
         // The colour keeps its leading # and stays text, while the version code must arrive as a
         // number.
         const Info info = ok(core.info());
         EXPECT_EQ(info.brand_color, QString("#FF0000"));
         EXPECT_EQ(info.version_code, 12);
       }},
      {"status", "GET", "/v1/status", "", R"({"state":"stopped","clock_skew":-130})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.status()).clock_skew, -130); }},
      {"disconnect", "POST", "/v1/disconnect", "", R"({"state":"stopped"})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.disconnect()).state, QString("stopped")); }},
      {"conflicts", "GET", "/v1/conflicts", "", R"({"tun":["utun3"],"apps":["Other"]})",
       [](const CoreClient& core) { EXPECT_TRUE(ok(core.conflicts()).any()); }},
      {"nodes", "GET", "/v1/nodes", "", R"({"nodes":[],"testing":true,"auto_pick":"A"})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.nodes()).auto_pick, QString("A")); }},
      {"nodesUpdate", "POST", "/v1/nodes/update", "", R"({"updating":true})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.updateNodes()).updating, true); }},
      {"latency", "POST", "/v1/latency", "", "true",
       [](const CoreClient& core) { ok(core.testLatency()); }},
      {"traffic", "GET", "/v1/traffic", "", R"({"up":10,"down":20})",
       [](const CoreClient& core) {
         // The two counters have different values, so a decoder that swaps them is noticed.
         const Traffic traffic = ok(core.traffic());
         EXPECT_EQ(traffic.up, 10);
         EXPECT_EQ(traffic.down, 20);
       }},
      {"keepConnected", "GET", "/v1/keep-connected", "", R"({"supported":false})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.keepConnected()).supported, false); }},
      {"logs", "GET", "/v1/logs", "",
       R"({"lines":[{"level":3,"text":"hi","at":1700000000000}],"verbose":true})",
       [](const CoreClient& core) {
         // The time 1700000000000 does not fit into 32 bits. The line must still decode, because a
         // bad line would fail the whole list.
         const LogList logs = ok(core.logs());
         ASSERT_TRUE(logs.lines);
         EXPECT_EQ(logs.lines->first().text, "hi");
       }},
      {"logsClear", "POST", "/v1/logs/clear", "", "{}",
       [](const CoreClient& core) { ok(core.clearLogs()); }},
      // Blocking: the answer is not read.
      {"quit", "POST", "/v1/quit", "", "{}", [](const CoreClient& core) { core.quit(); }},
      // Account.
      {"login", "POST", "/v1/login", R"({"email":"a@b.c","password":"p w"})", "{}",
       [](const CoreClient& core) { ok(core.login("a@b.c", "p w")); }},
      {"sendEmailCode", "POST", "/v1/email-code", R"({"email":"a@b.c"})", "null",
       [](const CoreClient& core) { ok(core.sendEmailCode("a@b.c")); }},
      {"resetPassword", "POST", "/v1/password/reset",
       R"({"email":"a@b.c","email_code":"1234","password":"new"})", "{}",
       [](const CoreClient& core) { ok(core.resetPassword("a@b.c", "1234", "new")); }},
      {"changePassword", "POST", "/v1/password/change", R"({"old":"old","password":"new"})", "{}",
       [](const CoreClient& core) { ok(core.changePassword("old", "new")); }},
      {"register", "POST", "/v1/register",
       R"({"email":"a@b.c","password":"p","email_code":"","invite_code":""})", "{}",
       [](const CoreClient& core) { ok(core.registerAccount("a@b.c", "p", "", "")); }},
      {"registerWithCodes", "POST", "/v1/register",
       R"({"email":"a@b.c","password":"p","email_code":"1234","invite_code":"INV"})", "null",
       [](const CoreClient& core) { ok(core.registerAccount("a@b.c", "p", "1234", "INV")); }},
      {"logout", "POST", "/v1/logout", "", "null",
       [](const CoreClient& core) { ok(core.logout()); }},
      {"account", "GET", "/v1/account", "", R"({"email":"a@b.c","reset_day":-1,"state":"none"})",
       [](const CoreClient& core) {
         // A negative day is handed on as it came, neither refused nor replaced by zero.
         const Account account = ok(core.account());
         EXPECT_EQ(account.reset_day, -1);
         EXPECT_EQ(account.state, QString("none"));
       }},
      {"accountCached", "GET", "/v1/account?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedAccount())); }},
      {"accountCachedPresent", "GET", "/v1/account?cached=1", "", R"({"email":"a@b.c"})",
       [](const CoreClient& core) {
         // Same request as in the row above, with the other possible answer: null there gives no
         // account, an object here gives one.
         const std::optional<Account> account = ok(core.storedAccount());
         ASSERT_TRUE(account);
         EXPECT_EQ(account->email, QString("a@b.c"));
       }},
      {"guestConfig", "GET", "/v1/guest-config", "", R"({"email_verify":true,"email_suffixes":[]})",
       [](const CoreClient& core) {
         // The empty list must still be present after the call, so that it can be told from an
         // answer without the key.
         const GuestConfig config = ok(core.guestConfig());
         ASSERT_TRUE(config.email_suffixes);
         EXPECT_TRUE(config.email_suffixes->isEmpty());
       }},
      {"subscriptionReset", "POST", "/v1/subscription/reset", "", "{}",
       [](const CoreClient& core) { ok(core.resetSubscription()); }},
      // Activity and support.
      {"connections", "GET", "/v1/connections", "",
       R"([{"id":"c1","host":"example.com","up":1,"created_at":1700000000000,"live":true}])",
       [](const CoreClient& core) {
         // The answer is a bare list and may also be null, hence the optional around it and the
         // check before the first element is read.
         const std::optional<QList<ConnItem>> list = ok(core.connections());
         ASSERT_TRUE(list);
         EXPECT_EQ(list->first().host, QString("example.com"));
       }},
      {"closeConnection", "POST", "/v1/connections/close", R"({"id":""})", "{}",
       [](const CoreClient& core) { ok(core.closeConnection("")); }},
      {"notices", "GET", "/v1/notices", "", R"([{"id":12,"updated_at":345,"lines":["a","b"]}])",
       [](const CoreClient& core) {
         // CoreClient::notices() needs no client object; it only describes what to ask for. live()
         // sends the request with its plain target, while storedCopy() in the next row adds
         // ?cached=1 to the same target.
         const std::optional<QList<Notice>> list = ok(core.live(CoreClient::notices()));
         ASSERT_TRUE(list);
         // The key joins the notice's id and its updated_at with a colon: 12 and 345 give
         // "12:345". A notice with the same id but another update time therefore gets another key.
         EXPECT_EQ(list->first().readKey(), "12:345");
       }},
      {"noticesCached", "GET", "/v1/notices?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedCopy(CoreClient::notices()))); }},
      {"tickets", "GET", "/v1/tickets", "", R"([{"id":1,"subject":"S","closed":false}])",
       [](const CoreClient& core) {
         // The target has no query here; the cached variant of the same list follows in the next
         // row.
         const std::optional<QList<Ticket>> list = ok(core.live(CoreClient::tickets()));
         ASSERT_TRUE(list);
         EXPECT_EQ(list->first().subject, QString("S"));
       }},
      {"ticketsCached", "GET", "/v1/tickets?cached=1", "", "[]",
       [](const CoreClient& core) {
         // A stored copy can be an empty list, which is a value of its own. The cached notices
         // above answer null and must give no value at all.
         const std::optional<QList<Ticket>> list = ok(core.storedCopy(CoreClient::tickets()));
         ASSERT_TRUE(list);
         EXPECT_TRUE(list->isEmpty());
       }},
      {"ticket", "POST", "/v1/tickets/get", R"({"id":5})",
       R"({"id":5,"messages":[{"message":"hi","is_me":true,"created_at":1}]})",
       [](const CoreClient& core) {
         // Reading a single ticket is a POST with the id in the body, unlike the list of tickets,
         // which is a GET.
         const Ticket ticket = ok(core.ticket(5));
         ASSERT_TRUE(ticket.messages);
         // The message list has been checked for presence just before, and the scripted answer
         // holds one message, so first() is valid.
         EXPECT_EQ(ticket.messages->first().is_me, true);
       }},
      {"createTicket", "POST", "/v1/tickets/create", R"({"subject":"S","level":1,"message":"M"})",
       "null", [](const CoreClient& core) { ok(core.createTicket("S", 1, "M")); }},
      {"replyTicket", "POST", "/v1/tickets/reply", R"({"id":5,"message":"M"})", "{}",
       [](const CoreClient& core) { ok(core.replyTicket(5, "M")); }},
      {"closeTicket", "POST", "/v1/tickets/close", R"({"id":5})", "{}",
       [](const CoreClient& core) { ok(core.closeTicket(5)); }},
      // Advanced settings, rules, updates.
      {"update", "GET", "/v1/update", "", R"({"available":true,"version_code":7,"force":false})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.update(false)).version_code, 7); }},
      {"updateRefresh", "GET", "/v1/update?refresh=1", "", R"({"available":false})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.update(true)).available, false); }},
      {"updateDownload", "POST", "/v1/update/download", "",
       R"({"state":"downloading","done":1,"total":9})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.updateDownload(false)).total, 9); }},
      {"updateDownloadAgain", "POST", "/v1/update/download?again=1", "", R"({"state":"ready"})",
       [](const CoreClient& core) {
         // The argument true adds ?again=1 to the target. With false, as in the row above, the
         // query is left out entirely instead of being sent as again=0.
         EXPECT_EQ(ok(core.updateDownload(true)).state, QString("ready"));
       }},
      {"updateInstall", "POST", "/v1/update/install", "", "true",
       [](const CoreClient& core) { ok(core.installUpdate()); }},
      {"advancedRead", "GET", "/v1/advanced", "",
       R"({"settings":{"lan_port":8000,"chain_enabled":true,"custom_rules":[{"id":"r","type":"DOMAIN",
           "value":"a.com","target":"block"}],"chains":[{"id":"C","entries":["A"],"exit":{"type":"http",
           "host":"h","port":"3128","auth":true,"username":"u","password":"p"},"enabled":false}]},
           "nodes":["A"]})",
       [](const CoreClient& core) {
         // The answer has two parts: the settings document and, next to it, the list of node
         // names. The row checks that both reach their place in the state.
         const AdvancedState state = ok(core.advanced());
         EXPECT_EQ(state.settings.lan_port, 8000);
         EXPECT_TRUE(state.settings.chain_enabled);
         EXPECT_EQ(state.settings.custom_rules.first().target, "block");
         // Checked before first() is used, since a chain list that cannot be read as a whole comes
         // back empty.
         ASSERT_EQ(state.settings.chains.size(), 1);
         // The value false matters here: a chain whose flag was not read would come out as
         // enabled.
         EXPECT_FALSE(state.settings.chains.first().enabled);
         // The port is text in the JSON and stays text in the record.
         EXPECT_EQ(state.settings.chains.first().exit.port, "3128");
         EXPECT_TRUE(state.settings.chains.first().exit.auth);
         EXPECT_EQ(state.nodes, L{"A"});
       }},
      {"advancedWrite", "POST", "/v1/advanced",
       R"({"custom_rules":[],"chain_enabled":false,"chains":[],"lan_share":true,"lan_port":7890})",
       "null",
       [](const CoreClient& core) {
         // Starts from defaults and changes one switch. The expected body still lists all five
         // keys, because a save writes the whole document and not just the difference. The
         // document is sent bare, without the "settings" wrapper that the answer to the GET has.
         AdvancedSettings settings;
         settings.lan_share = true;
         ok(core.saveAdvanced(settings));
       }},
      {"rules", "GET", "/v1/rules", "",
       R"({"custom":[{"id":"r","type":"DOMAIN","value":"a.com","target":"direct"}],"default":[{"type":"MATCH","supported":true}],"builtin":true})",
       [](const CoreClient& core) {
         // Two lists come back under different keys: the user's own rules as custom, and the
         // others as default, which is read into default_.
         const RulesInfo rules = ok(core.rules());
         ASSERT_TRUE(rules.default_);
         EXPECT_EQ(rules.default_->first().type, QString("MATCH"));
         EXPECT_EQ(rules.custom->first().value, "a.com");
       }},
      // Shop and orders.
      {"plans", "GET", "/v1/shop/plans", "",
       R"([{"id":3,"name":"Pro","periods":[{"key":"reset_price","amount":500},{"key":"month_price","label":"月付","amount":1000}]}])",
       [](const CoreClient& core) {
         // The first period in the answer is a reset price of 500, placed there on purpose for the
         // price check below.
         const std::optional<QList<StorePlan>> plans = ok(core.live(CoreClient::plans()));
         ASSERT_TRUE(plans);
         // fromPrice() must skip the reset price although it is both first and lower: of 500 and
         // 1000 it returns the monthly 1000.
         EXPECT_EQ(plans->first().fromPrice()->amount, 1000);
       }},
      {"plansCached", "GET", "/v1/shop/plans?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedCopy(CoreClient::plans()))); }},
      {"paymentMethods", "GET", "/v1/shop/payment-methods", "",
       R"([{"id":1,"name":"Card","fee_percent":2.5}])",
       [](const CoreClient& core) {
         // The scripted fee is fractional, so reading it as an integer would lose the half.
         const std::optional<QList<PayMethod>> methods = ok(core.live(CoreClient::payMethods()));
         ASSERT_TRUE(methods);
         // 2.5 can be represented exactly in binary, so comparing for plain equality is sound
         // here.
         EXPECT_EQ(methods->first().fee_percent, 2.5);
       }},
      {"paymentMethodsCached", "GET", "/v1/shop/payment-methods?cached=1", "", "[]",
       [](const CoreClient& core) {
         const std::optional<QList<PayMethod>> methods =
             ok(core.storedCopy(CoreClient::payMethods()));
         // The scripted [] is a present but empty list. Null would give no value and stop the test
         // here.
         ASSERT_TRUE(methods);
         EXPECT_TRUE(methods->isEmpty());
       }},
      {"orders", "GET", "/v1/orders", "", R"([{"trade_no":"T1","status":0}])",
       [](const CoreClient& core) {
         // The order has status 0, which is a real value and must not make the answer count as
         // incomplete.
         const std::optional<QList<Order>> orders = ok(core.live(CoreClient::orders()));
         ASSERT_TRUE(orders);
         EXPECT_EQ(orders->first().trade_no, QString("T1"));
       }},
      {"ordersCached", "GET", "/v1/orders?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedCopy(CoreClient::orders()))); }},
      {"order", "GET", "/v1/orders/detail?trade_no=2024%2D01%5FA", "",
       R"({"trade_no":"2024-01_A","status":3})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.order("2024-01_A")).status, 3); }},
      {"orderStatus", "GET", "/v1/orders/status?trade_no=T%201", "", R"({"status":1})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.orderStatus("T 1")).status, 1); }},
      {"checkout", "POST", "/v1/orders/checkout", R"({"trade_no":"T1","method":-1})",
       R"({"paid":false,"url":"https://pay.example/x"})",
       [](const CoreClient& core) {
         // The method -1 is sent unchanged instead of being left out or refused by the client. The
         // answer is not paid yet and carries the address at which to pay.
         EXPECT_EQ(ok(core.checkout("T1", -1)).url, QString("https://pay.example/x"));
       }},
      {"cancelOrder", "POST", "/v1/orders/cancel", R"({"trade_no":"T1"})", "null",
       [](const CoreClient& core) { ok(core.cancelOrder("T1")); }},
      {"checkCoupon", "POST", "/v1/shop/coupon", R"({"code":"OFF","plan_id":3})",
       R"({"type":2,"value":20})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.checkCoupon("OFF", 3)).value, 20); }},
      {"deposit", "POST", "/v1/shop/deposit", R"({"amount":1000})", R"({"trade_no":"D1"})",
       [](const CoreClient& core) { EXPECT_EQ(ok(core.deposit(1000)).trade_no, QString("D1")); }},
      {"placeOrder", "POST", "/v1/shop/order",
       R"({"plan_id":3,"period":"month_price","coupon":""})",
       R"({"reset_direct":true,"new_expired_at":99})",
       [](const CoreClient& core) {
         // A missing coupon is sent as "coupon":"", so the key is present in the body even when
         // the caller passes std::nullopt.
         EXPECT_EQ(ok(core.placeOrder(3, "month_price", std::nullopt)).reset_direct, true);
       }},
      // Wallet, invitations, gift cards.
      {"invite", "GET", "/v1/invite", "",
       R"({"code":"X","logs":[{"get_amount":5}],"withdraw_methods":["alipay"]})",
       [](const CoreClient& core) {
         // The answer is an object that may also be null; the cached row below covers the null
         // case and expects no value.
         const std::optional<InviteInfo> invite = ok(core.live(CoreClient::invite()));
         ASSERT_TRUE(invite);
         // The log entry has nothing but get_amount, so the other keys of an entry are optional.
         EXPECT_EQ(invite->logs->first().get_amount, 5);
       }},
      {"inviteCached", "GET", "/v1/invite?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedCopy(CoreClient::invite()))); }},
      {"inviteCode", "POST", "/v1/invite/code", "", "{}",
       [](const CoreClient& core) { ok(core.createInviteCode()); }},
      {"transfer", "POST", "/v1/invite/transfer", R"({"amount":500})", "{}",
       [](const CoreClient& core) { ok(core.transfer(500)); }},
      {"withdraw", "POST", "/v1/invite/withdraw", R"({"method":"alipay","account":"a@b.c"})",
       "null", [](const CoreClient& core) { ok(core.withdraw("alipay", "a@b.c")); }},
      {"giftCheck", "POST", "/v1/gift/check", R"({"code":"G-1"})",
       R"({"supported":true,"can_redeem":true,"rewards":{"balance":100,"plan_name":"<b>Pro</b>"}})",
       [](const CoreClient& core) {
         // The code goes into the body and not into the target, although checking it changes
         // nothing in the expected answer.
         const GiftPreview preview = ok(core.giftCheck("G-1"));
         ASSERT_TRUE(preview.rewards);
         // The rewards are a nested object that may be absent, so its presence is checked first.
         EXPECT_EQ(preview.rewards->balance, 100);
       }},
      {"giftRedeem", "POST", "/v1/gift/redeem", R"({"code":"G-1"})",
       R"({"message":"done","rewards":{}})",
       [](const CoreClient& core) {
         // The empty rewards object is accepted, and the message next to it is still read.
         EXPECT_EQ(ok(core.giftRedeem("G-1")).message, QString("done"));
       }},
      {"trafficLog", "GET", "/v1/traffic-log", "", R"([{"date":"2024-05-01","up":1,"down":2}])",
       [](const CoreClient& core) {
         // Uses the same pair of calls as the other lists: live() here, storedCopy() in the next
         // row.
         const std::optional<QList<DayTraffic>> days = ok(core.live(CoreClient::trafficLog()));
         ASSERT_TRUE(days);
         // up is 1 and down is 2, so mixing up the two directions would fail.
         EXPECT_EQ(days->first().down, 2);
       }},
      {"trafficLogCached", "GET", "/v1/traffic-log?cached=1", "", "null",
       [](const CoreClient& core) { EXPECT_FALSE(ok(core.storedCopy(CoreClient::trafficLog()))); }},
  };
}

// Carries no state of its own. The core and the client are created inside the test, so no recorded
// request leaks from one row into the next.
class Endpoint : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(Endpoint, SendsItsRequestAndDecodesTheAnswer) {
  const EndpointCase& c = GetParam();
  StandInCore core;
  // Has to come before the call, because the check waits for its answer. The quit row depends on
  // this too, as it blocks without awaiting a task.
  core.script(ScriptedReply::json(c.reply));
  const CoreClient client("demo", core.clientPaths());

  // An ASSERT that fails inside the row leaves the lambda alone. The request is still checked
  // below, so one run can report a wrong answer and a wrong request.
  c.callAndCheck(client);

  // Exactly one request: a repeated or additional one fails, and with none there would be no last
  // request to look at.
  ASSERT_EQ(core.requests().size(), 1);
  const RecordedRequest request = core.lastRequest();
  EXPECT_EQ(request.method, c.method);
  // Compared as text, so the percent-encoding counts. The trade number 2024-01_A must appear as
  // 2024%2D01%5FA and "T 1" as T%201, with the space not written as a plus sign.
  EXPECT_EQ(request.target, c.target);
  // An empty expectation means no body at all, for GET and POST alike. Content-Length must then be
  // present and say 0.
  if (c.body.isEmpty()) {
    EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
    EXPECT_EQ(request.header("Content-Length"), QByteArray("0"));
  } else {
    // Compared as JSON values, so the order of keys and the spacing are free, but an additional,
    // missing or differently typed key fails.
    EXPECT_TRUE(sameJson(request.body, c.body)) << request.body.toStdString();
  }
}

// ValuesIn copies the rows out of the returned vector, so the temporary may go away afterwards.
INSTANTIATE_TEST_SUITE_P(EveryRequest, Endpoint, ::testing::ValuesIn(endpointCases()),
                         [](const ::testing::TestParamInfo<EndpointCase>& info) {
                           // GoogleTest requires unique names made of letters, digits or
                           // underscores, which is why variants of a call have names such as
                           // accountCached and accountCachedPresent.
                           return std::string(info.param.name);
                         });

}  // namespace
