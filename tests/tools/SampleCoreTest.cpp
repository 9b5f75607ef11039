// The sample core against the client's own records and calls: every answer
// must decode as the client decodes it, and the tunnel, latency, traffic,
// sign-in and update state must move the way the client expects.

#include "SampleCore.h"
#include "SampleData.h"
#include "SampleLongTexts.h"

#include "base/L.h"
#include "base/Printers.h"
#include "core/CoreClient.h"
#include "core/CoreError.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace {

// A sample core on a stand-in socket with a clock the test moves; the
// answers' delays are dropped so that nothing waits.
class SampleCoreTest : public ::testing::Test {
 protected:
  // Builds the core, the socket server and the client in that order, since the handler calls into
  // the core and the client needs the server's paths. Calling it again replaces all three, so a
  // test can go on with a new core while now_ keeps the time already reached.
  void start(SampleOptions options = {}) {
    core_ = std::make_unique<SampleCore>(std::move(options), [this] { return now_.load(); });
    server_ = std::make_unique<StandInCore>();
    server_->setHandler([this](const RecordedRequest& request) {
      // Only body and status travel on to the client. A test that wants the delay or the quit flag
      // of a reply has to call handle() on core_ itself. A request without a Content-Language
      // header passes an empty language.
      const SampleReply answer =
          core_->handle(request.method, request.target, request.body,
                        request.header("Content-Language").value_or(QByteArray()));
      return ScriptedReply::json(answer.body, answer.status);
    });
    client_ = std::make_unique<CoreClient>(QStringLiteral("demo"), server_->clientPaths());
  }

  // Moves the clock without sleeping. The core sees the new time when it next asks, so a timed
  // change shows in the answer to a later request. The waits add up within a test.
  void wait(qint64 ms) { now_ += ms; }

  // The typed call succeeds, i.e. the answer decodes into T.
  template <class T>
  T fetch(const QString& method, const QString& path, std::optional<CoreBody> body = {}) {
    // A failed call is recorded with its method and path but does not end the test: the caller
    // gets T{}, which for an optional type is empty. Tests that expect an error use awaitTask
    // directly.
    TaskOutcome<T> outcome = awaitTask(client_->send<T>(method, path, std::move(body)));
    EXPECT_TRUE(outcome.ok()) << method.toStdString() << " " << path.toStdString() << ": "
                              << (outcome.error ? outcome.error->message.toStdString() : "");
    return outcome.ok() ? std::move(*outcome.value) : T{};
  }

  template <class T>
  T call(QCoro::Task<T> task) {
    TaskOutcome<T> outcome = awaitTask(std::move(task));
    EXPECT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->message.toStdString() : "");
    return outcome.ok() ? std::move(*outcome.value) : T{};
  }

  // Tasks without a value land here: a plain function wins over a template that fits equally well,
  // so the template, which moves a value out of the outcome, is not used for void.
  void call(QCoro::Task<> task) {
    const auto outcome = awaitTask(std::move(task));
    EXPECT_TRUE(outcome.ok()) << (outcome.error ? outcome.error->message.toStdString() : "");
  }

  // Members are destroyed from the last up: the client first, then the server, then the core its
  // handler uses, and the clock last. The core reads now_ through a callback, and the atomic
  // allows that on another thread.
  std::atomic<qint64> now_{1'765'000'000'000};
  std::unique_ptr<SampleCore> core_;
  std::unique_ptr<StandInCore> server_;
  std::unique_ptr<CoreClient> client_;
};

// One long session in which the order of the calls matters: later steps rely on the tickets,
// orders, rules and sign-in that earlier ones left behind. A fetch without an expectation still
// checks something, because fetch() fails the test when the answer does not decode.
TEST_F(SampleCoreTest, EveryAnswerDecodesAsTheClientReadsIt) {
  SampleOptions options;
  options.offerUpdate = true;
  options.conflict = QStringLiteral("all");
  options.clearedProxy = QStringLiteral("127.0.0.1:8888");
  options.brandColor = QStringLiteral("#2563EB");
  options.supportUrl = QStringLiteral("https://example.com/chat");
  start(options);

  EXPECT_TRUE(fetch<Hello>("GET", "/v1/hello").cleared_proxy.has_value());
  EXPECT_TRUE(fetch<Info>("GET", "/v1/info").support_url.has_value());
  fetch<CoreStatus>("GET", "/v1/status");
  EXPECT_TRUE(fetch<Conflicts>("GET", "/v1/conflicts").any());
  EXPECT_EQ(fetch<NodeList>("GET", "/v1/nodes").nodes->size(), 12);
  fetch<Traffic>("GET", "/v1/traffic");
  call(client_->setKeepConnected(true));
  EXPECT_EQ(fetch<KeepConnectedState>("GET", "/v1/keep-connected").enabled, true);
  EXPECT_EQ(call(client_->checkLanPort(7897)).ok, false);
  EXPECT_EQ(call(client_->checkLanPort(8080)).ok, true);
  EXPECT_TRUE(call(client_->logo()).has_value());

  fetch<std::optional<Ignored>>("POST", "/v1/latency");
  wait(SampleCore::kLatencyMs);
  call(client_->setPrefs(QStringLiteral("🇯🇵 日本 01"), QStringLiteral("global")));
  EXPECT_EQ(call(client_->connect(QString(), QStringLiteral("rule"))).state, "running");
  EXPECT_TRUE(call(client_->selectNode(QStringLiteral("🇭🇰 香港 01"))));
  fetch<NodeList>("POST", "/v1/nodes/update");
  wait(1000);
  EXPECT_FALSE(fetch<std::optional<QList<ConnItem>>>("GET", "/v1/connections")->isEmpty());
  // An empty id closes all connections instead of one.
  call(client_->closeConnection(QString()));
  call(client_->setVerbose(true));
  EXPECT_FALSE(fetch<LogList>("GET", "/v1/logs").lines->isEmpty());
  EXPECT_FALSE(call(client_->exportLogs()).isEmpty());
  fetch<std::optional<Ignored>>("POST", "/v1/logs/clear");
  EXPECT_EQ(fetch<CoreStatus>("POST", "/v1/disconnect").state, "stopped");

  EXPECT_EQ(fetch<Account>("GET", "/v1/account").state, "ok");
  EXPECT_TRUE(fetch<std::optional<Account>>("GET", "/v1/account?cached=1").has_value());
  fetch<GuestConfig>("GET", "/v1/guest-config");
  fetch<std::optional<ShopOK>>("POST", "/v1/subscription/reset");
  call(client_->changePassword(SampleCore::kDemoPassword, QStringLiteral("new-password")));
  EXPECT_EQ(fetch<std::optional<QList<Notice>>>("GET", "/v1/notices?cached=1")->size(), 4);

  // Three tickets to begin with: answered and closed, closed unanswered, open.
  const auto seeded = fetch<std::optional<QList<Ticket>>>("GET", "/v1/tickets");
  ASSERT_EQ(seeded->size(), 3);
  EXPECT_FALSE(seeded->first().closed.value_or(false));
  EXPECT_TRUE(seeded->first().replied.value_or(false));
  EXPECT_TRUE(seeded->last().closed.value_or(false));
  EXPECT_GE(call(client_->ticket(seeded->first().id)).messages->size(), 2);

  call(client_->createTicket(QStringLiteral("无法连接"), 1, QStringLiteral("日本节点连不上")));
  const auto tickets = fetch<std::optional<QList<Ticket>>>("GET", "/v1/tickets");
  ASSERT_EQ(tickets->size(), 4);  // the newest first
  // The ticket holds its opening text, this reply and, once kTicketReplyMs has passed, an answer
  // that the core adds: 1 + 1 + 1 = 3 messages.
  call(client_->replyTicket(tickets->first().id, QStringLiteral("补充说明")));
  wait(SampleCore::kTicketReplyMs);
  EXPECT_EQ(call(client_->ticket(tickets->first().id)).messages->size(), 3);
  call(client_->closeTicket(tickets->first().id));

  const AdvancedState advanced = fetch<AdvancedState>("GET", "/v1/advanced");
  EXPECT_EQ(advanced.settings.custom_rules.size(), 2);
  // The client's own round trip: the document as read, edited, written back whole.
  AdvancedSettings edited = advanced.settings;
  // Two custom rules less one leaves the single rule that /v1/rules must show afterwards, so both
  // routes have to read the same settings.
  edited.custom_rules.removeFirst();
  edited.lan_port = 7891;
  fetch<AdvancedOK>("POST", "/v1/advanced", CoreBody(edited));
  EXPECT_EQ(fetch<AdvancedState>("GET", "/v1/advanced").settings.lan_port, 7891);
  EXPECT_EQ(fetch<RulesInfo>("GET", "/v1/rules").custom->size(), 1);

  EXPECT_EQ(call(client_->update(true)).available, true);
  call(client_->updateDownload(false));
  wait(SampleCore::kDownloadMs);
  EXPECT_EQ(call(client_->update(false)).sha256_checked, true);
  fetch<AdvancedOK>("POST", "/v1/update/install");

  const auto plans = fetch<std::optional<QList<StorePlan>>>("GET", "/v1/shop/plans");
  ASSERT_TRUE(plans && !plans->isEmpty());
  fetch<std::optional<QList<PayMethod>>>("GET", "/v1/shop/payment-methods?cached=1");
  EXPECT_EQ(call(client_->checkCoupon(QStringLiteral("SPRING20"), plans->first().id)).type, 2);
  // The flagship plan: more than the balance, so a payment page follows.
  const StorePlan& flagship = plans->at(2);
  // flagship is a reference into plans, so plans has to stay unchanged while it is used. The order
  // leaves something to pay, hence a trade number and a checkout that returns a page to pay on.
  const OrderResult placed =
      call(client_->placeOrder(flagship.id, flagship.fromPrice()->key, QStringLiteral("SPRING20")));
  ASSERT_TRUE(placed.trade_no.has_value());
  EXPECT_EQ(call(client_->order(*placed.trade_no)).trade_no, *placed.trade_no);
  EXPECT_TRUE(call(client_->checkout(*placed.trade_no, 1)).url.has_value());
  // Payment and activation follow each other on the clock, so both spans are waited for before the
  // status is 3. The balance test further down catches the status in between, 1, while activation
  // runs.
  wait(SampleCore::kPaymentMs + SampleCore::kActivationMs);
  EXPECT_EQ(call(client_->orderStatus(*placed.trade_no)).status, 3);
  const OrderResult topUp = call(client_->deposit(5000));
  call(client_->cancelOrder(*topUp.trade_no));
  EXPECT_EQ(fetch<std::optional<QList<Order>>>("GET", "/v1/orders")->size(), 2);

  EXPECT_FALSE(fetch<std::optional<InviteInfo>>("GET", "/v1/invite")->code.has_value());
  fetch<std::optional<ShopOK>>("POST", "/v1/invite/code");
  EXPECT_EQ(fetch<std::optional<InviteInfo>>("GET", "/v1/invite")->code, "YV7K2Q");
  call(client_->transfer(100));
  call(client_->withdraw(QStringLiteral("USDT"), QStringLiteral("T-address")));
  const auto log = fetch<std::optional<QList<DayTraffic>>>("GET", "/v1/traffic-log");
  ASSERT_EQ(log->size(), 40);
  // The first seven characters hold year and month. Forty consecutive days cannot fit in one
  // month, so the two ends of the log must differ there.
  EXPECT_NE(log->first().date.left(7), log->last().date.left(7));  // two months
  EXPECT_EQ(call(client_->giftCheck(QStringLiteral("gift-2026"))).can_redeem, true);
  EXPECT_FALSE(call(client_->giftCheck(QStringLiteral("BLIND-CARD"))).supported.value_or(false));
  EXPECT_FALSE(call(client_->giftRedeem(QStringLiteral("GIFT-2026"))).rewards->lines().isEmpty());

  fetch<std::optional<Ignored>>("POST", "/v1/logout");
  call(client_->sendEmailCode(QStringLiteral("new@example.com")));
  fetch<std::optional<Ignored>>("POST", "/v1/register",
                                QVariantMap{{"email", "new@example.com"},
                                            {"password", "password1"},
                                            {"email_code", SampleCore::kEmailCode},
                                            {"invite_code", "YV7K2Q"}});
  // Registering has signed the new account in, or this read would be refused with an auth error.
  // Its state is none, unlike the ok of the demo account.
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").state, "none");
  call(client_->resetPassword(QStringLiteral("new@example.com"), SampleCore::kEmailCode,
                              QStringLiteral("password2")));
  call(client_->login(QStringLiteral("new@example.com"), QStringLiteral("password2")));
}

TEST_F(SampleCoreTest, ConnectRunsTheTunnelWithTheChosenNodeAndDisconnectStopsIt) {
  start();
  const QString node = QStringLiteral("🇯🇵 日本 02 游戏");
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, "stopped");

  EXPECT_EQ(call(client_->connect(node, QStringLiteral("global"))).state, "running");
  const NodeList nodes = fetch<NodeList>("GET", "/v1/nodes");
  EXPECT_EQ(nodes.selected, node);
  EXPECT_EQ(nodes.mode, "global");
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, "running");

  EXPECT_EQ(fetch<CoreStatus>("POST", "/v1/disconnect").state, "stopped");
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, "stopped");
}

TEST_F(SampleCoreTest, LatencyTestTakesAMomentThenReportsEveryNode) {
  start();
  fetch<std::optional<Ignored>>("POST", "/v1/latency");
  NodeList nodes = fetch<NodeList>("GET", "/v1/nodes");
  EXPECT_EQ(nodes.testing, true);
  EXPECT_TRUE(!nodes.latency || nodes.latency->isEmpty());

  // Half way through, some nodes have a result and others do not. The two halves add up to the
  // full time just when kLatencyMs is even; with an odd value the integer divisions would stop 1
  // ms short of the end.
  wait(SampleCore::kLatencyMs / 2);
  nodes = fetch<NodeList>("GET", "/v1/nodes");
  EXPECT_EQ(nodes.testing, true);
  EXPECT_GT(nodes.latency->size(), 0);
  EXPECT_LT(nodes.latency->size(), nodes.nodes->size());

  wait(SampleCore::kLatencyMs / 2);
  nodes = fetch<NodeList>("GET", "/v1/nodes");
  EXPECT_EQ(nodes.testing, false);
  ASSERT_EQ(nodes.latency->size(), nodes.nodes->size());
  // One node never answers; the automatic pick is the fastest of the others.
  EXPECT_EQ(nodes.latency->value(QStringLiteral("🇷🇺 俄罗斯 01")), 0);
  ASSERT_TRUE(nodes.auto_pick.has_value());
  qint64 fastest = std::numeric_limits<qint64>::max();
  // 0 marks a node that did not answer, so it is left out; counting it would make the minimum 0.
  // The pick is compared by its latency, not its tag, so either of two nodes tied for fastest is
  // accepted.
  for (const qint64 ms : *nodes.latency) {
    if (ms > 0) fastest = std::min(fastest, ms);
  }
  EXPECT_EQ(nodes.latency->value(*nodes.auto_pick), fastest);
}

TEST_F(SampleCoreTest, TrafficCountersMoveOnlyWhileConnected) {
  start();
  const Traffic idle = fetch<Traffic>("GET", "/v1/traffic");
  wait(3000);
  const Traffic stillIdle = fetch<Traffic>("GET", "/v1/traffic");
  EXPECT_EQ(stillIdle.down, idle.down);
  EXPECT_EQ(stillIdle.up, idle.up);

  call(client_->connect(QString(), QStringLiteral("rule")));
  wait(2000);
  const Traffic moving = fetch<Traffic>("GET", "/v1/traffic");
  EXPECT_GT(moving.down, idle.down);
  EXPECT_GT(moving.up, idle.up);
}

// A slow core and one whose tunnel goes up and down by itself, for trying
// how the client follows them.
TEST_F(SampleCoreTest, NodeListsComeLateAndTheTunnelFlipsAsTheOptionsSay) {
  SampleOptions options;
  options.nodesDelayMs = 3500;
  options.flipStateSeconds = 6;
  start(options);
  const QString get = QStringLiteral("GET");
  // Asked of the core itself, since the fixture's handler drops delayMs. The status answer keeps a
  // delay of 0, so a slow node list does not hold up the status.
  EXPECT_EQ(core_->handle(get, QStringLiteral("/v1/nodes"), {}).delayMs, 3500);
  EXPECT_EQ(core_->handle(get, QStringLiteral("/v1/status"), {}).delayMs, 0);

  struct Step {
    qint64 waitMs;
    const char* state;
  };
  // With a flip every 6000 ms, the waits add up to 0, 5999, 6000, 12000, 24000 and 30000 ms. The
  // state turns to running at 6000, stopped at 12000, running at 18000, stopped at 24000 and
  // running at 30000. So 5999 is still stopped, and the wait of 12000 passes over a whole running
  // stretch unseen.
  const Step steps[] = {{0, "stopped"},    {5999, "stopped"},  {1, "running"},
                        {6000, "stopped"}, {12000, "stopped"},  // two periods: two flips
                        {6000, "running"}};
  for (const Step& step : steps) {
    wait(step.waitMs);
    EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, QString::fromLatin1(step.state))
        << "after " << now_.load() << " ms";
  }
  const Traffic before = fetch<Traffic>("GET", "/v1/traffic");
  wait(1000);
  EXPECT_GT(fetch<Traffic>("GET", "/v1/traffic").down, before.down) << "up by itself, it carries";

  // The user's disconnect holds until the next period.
  EXPECT_EQ(fetch<CoreStatus>("POST", "/v1/disconnect").state, "stopped");
  // The disconnect comes at 31000 ms, one second after the flip at 30000. This wait ends at 35000,
  // before the next flip. The one after it ends at 36000, where the flip turns the state it finds,
  // stopped, into running.
  wait(4000);
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, "stopped");
  wait(1000);
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").state, "running");
}

// A node list that shrinks while the client runs: the generated nodes go
// after the time given, and with them their tags.
TEST_F(SampleCoreTest, TheNodeListShrinksToTheSampleNodesAsTheOptionSays) {
  SampleOptions options;
  options.generatedNodes = 20;  // when this is the process's first core
  options.shrinkNodesSeconds = 5;
  start(options);
  const qsizetype samples = qsizetype(SampleData::sampleNodeCount());
  const NodeList before = fetch<NodeList>("GET", "/v1/nodes");
  ASSERT_TRUE(before.nodes.has_value());
  // The expected size comes from SampleData and not from samples + 20, because the generated nodes
  // are added just for the first core of the process, and another test may have built one before.
  EXPECT_EQ(before.nodes->size(), qsizetype(SampleData::nodes().size()));
  wait(5000);
  const NodeList after = fetch<NodeList>("GET", "/v1/nodes");
  ASSERT_TRUE(after.nodes.has_value());
  EXPECT_EQ(after.nodes->size(), samples);
  // The sample nodes stand at the front of the list, so after the shrinking the last node left is
  // the one at index samples - 1.
  EXPECT_EQ(after.nodes->last().tag, QString::fromStdString(SampleData::nodes()[samples - 1].tag));
}

TEST_F(SampleCoreTest, SignedOutCallsEndTheSignInUntilTheDemoAccountSignsIn) {
  SampleOptions options;
  options.signedIn = false;
  start(options);
  EXPECT_EQ(fetch<Hello>("GET", "/v1/hello").logged_in, false);
  EXPECT_EQ(fetch<CoreStatus>("GET", "/v1/status").logged_in, false);

  const auto refused = awaitTask(client_->send<Account>("GET", "/v1/account"));
  ASSERT_TRUE(refused.error.has_value());
  EXPECT_EQ(refused.error->kind, "auth");
  const auto wrong = awaitTask(client_->login(SampleCore::kDemoEmail, QStringLiteral("wrong")));
  ASSERT_TRUE(wrong.error.has_value());
  // A wrong password has an empty kind, while the refused account read has auth. The two must stay
  // apart, so that a mistyped password is not taken for a sign-in that has ended.
  EXPECT_EQ(wrong.error->kind, "");

  // A leading blank and capital letters in the address are accepted, and the account then shows
  // the address as kDemoEmail spells it.
  call(client_->login(QStringLiteral(" Demo@Example.com"), SampleCore::kDemoPassword));
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").email, SampleCore::kDemoEmail);
}

// The core's own messages read in the language of the request's header, as
// a real core's do; the client passes them on as they come.
TEST_F(SampleCoreTest, MessagesReadInTheLanguageTheClientAsksFor) {
  SampleOptions options;
  options.signedIn = false;
  start(options);
  const struct {
    const char* language;
    const char* wrongPassword;
    const char* tooMuch;
  } cases[] = {
      {"en", "Wrong email or password", "Not enough commission; you can transfer up to ¥"},
      {"ja", "メールアドレスまたはパスワードが正しくありません", "報酬が不足しています。最大 ¥"},
      {"zh", "邮箱或密码错误", "可用佣金不足，最多可转入 ¥"},
      {"zh-Hant", "信箱或密碼錯誤", "可用佣金不足，最多可轉入 ¥"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is set for the whole client, and the request's header carries it to the core,
    // so each round provokes the same two refusals in another language.
    L::apply(QString::fromLatin1(c.language));
    const auto wrong = awaitTask(client_->login(SampleCore::kDemoEmail, QStringLiteral("wrong")));
    ASSERT_TRUE(wrong.error.has_value());
    EXPECT_EQ(wrong.error->message, QString::fromUtf8(c.wrongPassword));
    call(client_->login(SampleCore::kDemoEmail, SampleCore::kDemoPassword));
    const auto tooMuch = awaitTask(client_->transfer(1'000'000));
    ASSERT_TRUE(tooMuch.error.has_value());
    EXPECT_TRUE(tooMuch.error->message.startsWith(QString::fromUtf8(c.tooMuch)))
        << tooMuch.error->message.toStdString();
  }
  // The language outlives this test, and a later test in the same process compares a Chinese
  // message.
  L::apply(QStringLiteral("zh"));

  // Every message the core writes has its English and Japanese.
  QFile source(QStringLiteral(YARVO_SOURCE_DIR "/tools/sample-core/SampleCore.cpp"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // Finds string literals with at least one Chinese character that come straight after says( or
  // after error( with a number, a comma and one blank. In error(400, "邮箱或密码错误") the capture is
  // 邮箱或密码错误. A literal that starts on the next line is not matched.
  static const QRegularExpression message(
      QStringLiteral(R"re((?:\berror\(\d+, |\bsays\()"([^"]*[\x{4e00}-\x{9fff}][^"]*)")re"));
  int found = 0;
  for (auto it = message.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext(); ++found) {
    const std::string text = it.next().captured(1).toStdString();
    EXPECT_TRUE(SampleMessages::has(text)) << text;
  }
  // A floor on the matches: if the pattern stopped finding messages, the loop above would check
  // nothing and still pass.
  EXPECT_GT(found, 40);
  // The argument itself contains %s, which must come through as text and not be taken for another
  // placeholder.
  EXPECT_EQ(SampleMessages::say(SampleMessages::Language::en, "节点不存在：%s", {"%s 香港"}),
            "No such node: %s 香港");
  // A tag counts by its language part before the hyphen, and that part must match whole: en-US is
  // English, but english is not. An empty or unknown tag falls back to zh.
  EXPECT_EQ(SampleMessages::fromTag("en-US"), SampleMessages::Language::en);
  EXPECT_EQ(SampleMessages::fromTag("ja-JP"), SampleMessages::Language::ja);
  EXPECT_EQ(SampleMessages::fromTag("zh-TW"), SampleMessages::Language::zh);
  EXPECT_EQ(SampleMessages::fromTag(""), SampleMessages::Language::zh);
  EXPECT_EQ(SampleMessages::fromTag("english"), SampleMessages::Language::zh);
}

TEST_F(SampleCoreTest, CommissionLimitsRefuseWithTheirMessagesAndTheLogCanBeEmpty) {
  SampleOptions options;
  options.trafficLog = false;
  start(options);
  // Without a log the answer is an empty list, not null, on both routes: isEmpty() is called
  // through the optional, which needs a value.
  EXPECT_TRUE(fetch<std::optional<QList<DayTraffic>>>("GET", "/v1/traffic-log")->isEmpty());
  EXPECT_TRUE(fetch<std::optional<QList<DayTraffic>>>("GET", "/v1/traffic-log?cached=1")->isEmpty());

  const auto small = awaitTask(client_->transfer(SampleCore::kMinTransfer - 1));
  ASSERT_TRUE(small.error.has_value());
  EXPECT_NE(small.error->message.indexOf(QStringLiteral("¥1.00")), -1);
  const auto tooMuch = awaitTask(client_->transfer(1'000'000));
  ASSERT_TRUE(tooMuch.error.has_value());
  // Everything moved to the balance: nothing left to withdraw.
  const qint64 available = *fetch<std::optional<InviteInfo>>("GET", "/v1/invite")->available;
  // Moving exactly the available amount is allowed, so the upper limit includes it. What remains
  // is 0, below the ¥2.00 that the refused withdrawal names.
  call(client_->transfer(available));
  const auto empty = awaitTask(client_->withdraw(QStringLiteral("USDT"), QStringLiteral("T-address")));
  ASSERT_TRUE(empty.error.has_value());
  EXPECT_NE(empty.error->message.indexOf(QStringLiteral("¥2.00")), -1);
}

TEST_F(SampleCoreTest, FirstDownloadThatBreaksOffCanBeStartedAgain) {
  SampleOptions options;
  options.forceUpdate = true;
  options.updateFails = true;
  start(options);
  EXPECT_EQ(call(client_->updateDownload(false)).state, "downloading");
  wait(SampleCore::kDownloadMs);
  const UpdateInfo failed = call(client_->update(false));
  EXPECT_EQ(failed.state, "failed");
  EXPECT_TRUE(failed.error.has_value());

  // A failed download does not block the route: the second start goes back to downloading and ends
  // as ready, so updateFails breaks off the first attempt and not this one.
  EXPECT_EQ(call(client_->updateDownload(true)).state, "downloading");
  wait(SampleCore::kDownloadMs);
  EXPECT_EQ(call(client_->update(false)).state, "ready");
}

TEST_F(SampleCoreTest, NameAndReleaseNoteCanBeAsLongAsATrialNeeds) {
  SampleOptions options;
  options.appName = QStringLiteral("云").repeated(1000);
  options.forceUpdate = true;
  options.noteLines = 40;
  start(options);
  EXPECT_EQ(fetch<Hello>("GET", "/v1/hello").app_name, options.appName);
  const UpdateInfo update = call(client_->update(false));
  ASSERT_TRUE(update.note.has_value());
  // The note splits into exactly 40 parts just when no line break follows the last line; a
  // trailing one would add an empty 41st.
  EXPECT_EQ(update.note->split(u'\n').size(), 40);
  EXPECT_TRUE(update.note->endsWith(QStringLiteral("第 40 项：修复了一些问题。")));
}

TEST_F(SampleCoreTest, ShopListsAnswerTheirStoredCopyOnlyAfterALiveAnswer) {
  start();
  // The core is asked directly so that raw bodies can be compared: null before the first live
  // answer, then the same bytes as that answer. The loop also leaves an empty order list as the
  // stored copy, which the check after placeOrder relies on.
  for (const char* path : {"/v1/orders", "/v1/shop/plans", "/v1/shop/payment-methods"}) {
    const QString cached = QString::fromLatin1(path) + QStringLiteral("?cached=1");
    EXPECT_EQ(core_->handle("GET", cached, {}).body, "null") << path;
    const QByteArray live = core_->handle("GET", QString::fromLatin1(path), {}).body;
    EXPECT_EQ(core_->handle("GET", cached, {}).body, live) << path;
  }
  const OrderResult placed =
      call(client_->placeOrder(3, QStringLiteral("month_price"), std::nullopt));
  ASSERT_TRUE(placed.trade_no);
  EXPECT_TRUE(fetch<std::optional<QList<Order>>>("GET", "/v1/orders?cached=1")->isEmpty())
      << "the copy is the last live answer";
  EXPECT_EQ(fetch<std::optional<QList<Order>>>("GET", "/v1/orders")->size(), 1);
}

TEST_F(SampleCoreTest, PlanOrdersUseTheBalanceActivateAndCancelGivesItBack) {
  start();
  const qint64 balance = *fetch<Account>("GET", "/v1/account").balance;
  // 15.00 less a 10.00 coupon: the balance pays the rest, nothing is left.
  const OrderResult covered =
      call(client_->placeOrder(1, QStringLiteral("month_price"), QStringLiteral("YARVO10")));
  // Amounts are in cents: 1500 less the coupon's 1000 leaves 500, which the balance covers. So
  // total is 0, balance holds the 500 taken, and the account is already down by 500 before the
  // checkout.
  const Order free = call(client_->order(*covered.trade_no));
  EXPECT_EQ(free.total, 0);
  EXPECT_EQ(free.balance, 500);
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").balance, balance - 500);
  EXPECT_EQ(call(client_->checkout(*covered.trade_no, -1)).paid, true) << "no method needed";
  EXPECT_EQ(call(client_->orderStatus(*covered.trade_no)).status, 1) << "activating";
  wait(SampleCore::kActivationMs);
  EXPECT_EQ(call(client_->orderStatus(*covered.trade_no)).status, 3);

  const OrderResult other =
      call(client_->placeOrder(3, QStringLiteral("month_price"), std::nullopt));
  // The second order takes all that is left, balance - 500, and still has something to pay, which
  // is why a checkout without a method is refused below.
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").balance, 0);
  const auto refused = awaitTask(client_->checkout(*other.trade_no, -1));
  ASSERT_TRUE(refused.error) << "something to pay needs a method";
  const auto usdt = awaitTask(client_->checkout(*other.trade_no, 3));
  ASSERT_TRUE(usdt.error) << "USDT never opens";
  wait(SampleCore::kPaymentMs);
  // Neither checkout succeeded, so no payment is under way. The order is still at 0 after the time
  // a payment takes, and it can be cancelled.
  EXPECT_EQ(call(client_->orderStatus(*other.trade_no)).status, 0);
  call(client_->cancelOrder(*other.trade_no));
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").balance, balance - 500)
      << "the balance comes back";
}

TEST_F(SampleCoreTest, TopUpCreditsWhatItSays) {
  start();
  const qint64 balance = *fetch<Account>("GET", "/v1/account").balance;
  const OrderResult topUp = call(client_->deposit(10000));
  const Order order = call(client_->order(*topUp.trade_no));
  EXPECT_EQ(order.get_amount, 11000) << "the bonus included";
  EXPECT_EQ(order.bonus, 1000);
  call(client_->checkout(*topUp.trade_no, 1));
  wait(SampleCore::kPaymentMs);
  EXPECT_EQ(call(client_->orderStatus(*topUp.trade_no)).status, 3);
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").balance, balance + 11000);
}

TEST_F(SampleCoreTest, TrafficResetIsPaidOrFreeByTheValidityLeft) {
  SampleOptions options;
  // 85 lies above the 80 percent from which a reset is allowed; the refusal at the end of the test
  // names that limit.
  options.usedPercent = 85;
  start(options);
  const auto plans = fetch<std::optional<QList<StorePlan>>>("GET", "/v1/shop/plans");
  EXPECT_EQ(plans->at(1).reset_method, 1);
  // 23 days left on a monthly cycle: the reset is paid.
  const OrderResult paid =
      call(client_->placeOrder(2, QStringLiteral("reset_price"), std::nullopt));
  ASSERT_TRUE(paid.trade_no);
  EXPECT_FALSE(paid.reset_direct.value_or(false));
  call(client_->cancelOrder(*paid.trade_no));

  // A quarter more: the reset is free and applied at once.
  start(options);
  // The second start gives a new core without the order cancelled above. The quarter bought on it
  // is paid and activated first, because the free reset depends on the longer validity.
  call(client_->placeOrder(2, QStringLiteral("quarter_price"), std::nullopt));
  const auto quarter = fetch<std::optional<QList<Order>>>("GET", "/v1/orders")->first();
  call(client_->checkout(quarter.trade_no, 1));
  wait(SampleCore::kPaymentMs + SampleCore::kActivationMs);
  const qint64 expiry = *fetch<Account>("GET", "/v1/account").expired_at;
  const OrderResult free =
      call(client_->placeOrder(2, QStringLiteral("reset_price"), std::nullopt));
  EXPECT_EQ(free.reset_direct, true);
  EXPECT_FALSE(free.trade_no);
  const Account after = fetch<Account>("GET", "/v1/account");
  // The free reset is paid for in time: the expiry moves closer while the used traffic drops below
  // a tenth of the total. That is also below 80 percent, so a second reset straight away is
  // refused.
  EXPECT_LT(*after.expired_at, expiry);
  EXPECT_LT(*after.used, *after.total / 10);

  const auto early = awaitTask(client_->placeOrder(2, QStringLiteral("reset_price"), std::nullopt));
  ASSERT_TRUE(early.error);
  EXPECT_EQ(early.error->message, QStringLiteral("已用流量达到 80% 后才能重置。"));
}

TEST_F(SampleCoreTest, RenewalSwitchedOffLeavesOnlyAPlanChange) {
  SampleOptions options;
  options.noRenew = true;
  start(options);
  EXPECT_EQ(fetch<Account>("GET", "/v1/account").no_renew, true);
  const auto plans = fetch<std::optional<QList<StorePlan>>>("GET", "/v1/shop/plans");
  // The current plan loses its renewal, while the plan before it keeps renew set and so stays open
  // as a change of plan.
  EXPECT_EQ(plans->at(1).current, true);
  EXPECT_EQ(plans->at(1).renew, false);
  EXPECT_EQ(plans->at(0).renew, true);
}

TEST_F(SampleCoreTest, QuitAsksTheProgramToEnd) {
  start();
  EXPECT_FALSE(core_->quitRequested());
  // Asked of the core directly, because the fixture's handler does not pass the quit flag on. The
  // request sets the flag on its reply and also leaves it readable on the core.
  const SampleReply reply = core_->handle("POST", "/v1/quit", {});
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.quit);
  EXPECT_TRUE(core_->quitRequested());
}

// The help reads as written: every line fits a terminal's 80 columns, and a
// line breaks between phrases, never after a word that opens one ("or",
// "the", "at") nor inside a parenthesis, but at its commas and semicolons.
TEST(SampleCoreHelp, LinesBreakBetweenPhrases) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // In a build with AddressSanitizer this turns off the leak check at the program's exit. The
  // variable is added to a copy of the system environment, because setProcessEnvironment replaces
  // the whole set.
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(YARVO_SAMPLE_CORE_PROGRAM), {QStringLiteral("--help")});
  ASSERT_TRUE(program.waitForFinished(30000));
  const QString help = QString::fromUtf8(program.readAllStandardOutput());
  ASSERT_TRUE(help.contains(QStringLiteral("--fail-with <status>"))) << help.toStdString();
  static const QRegularExpression opener(
      QStringLiteral(R"(\b(a|an|the|of|to|or|and|at|in|on|for|with|by|from|than|its|is|are)$)"));
  // The description column of an option, or a line of the text above them.
  static const QRegularExpression option(QStringLiteral(R"(^  (?:-\S.*?|\s*)  +(\S.*)$)"));
  int depth = 0;
  for (const QString& line : help.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("Usage:"))) continue;  // names the program's path
    EXPECT_LE(line.size(), 79) << line.toStdString();
    // For an option's line the phrase rules apply to its description alone: the text after the two
    // or more blanks that follow the option, or after the indent of a continued description. A
    // line that does not fit the pattern is taken whole.
    const QRegularExpressionMatch column = option.match(line);
    const QString text = column.hasMatch() ? column.captured(1) : line;
    EXPECT_FALSE(opener.match(text).hasMatch()) << line.toStdString();
    // The depth carries over from line to line, so a parenthesis opened earlier still counts. A
    // line ending in "(one," leaves the depth at 1 and passes by its comma; "two)" on the next
    // line brings it back to 0.
    depth += text.count(QLatin1Char('(')) - text.count(QLatin1Char(')'));
    if (depth > 0) {
      EXPECT_TRUE(text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(',')))
          << "breaks inside a parenthesis: " << line.toStdString();
    }
    // A closing parenthesis without an opening one would otherwise cancel out a later opening.
    if (depth < 0) depth = 0;
  }
}

// A core that has broken down answers every request with its status and no
// error object, as the client's link sees it; it still quits when asked.
TEST_F(SampleCoreTest, ABrokenCoreAnswersEveryRequestWithItsStatus) {
  SampleOptions options;
  options.failStatus = 500;
  start(std::move(options));
  // The unknown path at the end must fail like the two real ones. Hello serves as the type for all
  // three, because no answer is expected to get as far as being decoded.
  for (const char* path : {"/v1/hello", "/v1/status", "/v1/nowhere"}) {
    const TaskOutcome<Hello> outcome = awaitTask(client_->send<Hello>("GET", path));
    ASSERT_TRUE(outcome.error) << path;
    EXPECT_EQ(outcome.error->kind, QString()) << path;
    EXPECT_EQ(outcome.error->message, CoreError::failedWith(500).message) << path;
  }
  EXPECT_TRUE(core_->handle("POST", "/v1/quit", {}).quit);
}

}  // namespace

namespace {

// The roads of the network pages: long default rules, exit chains of every
// kind, a growing log and thousands of live connections.
TEST_F(SampleCoreTest, NetworkPagesHaveTheirRoads) {
  SampleOptions options;
  options.connections = 10000;
  start(options);
  const RulesInfo rules = fetch<RulesInfo>("GET", "/v1/rules");
  ASSERT_TRUE(rules.default_.has_value());
  EXPECT_GT(rules.default_->size(), 300);
  EXPECT_EQ(rules.default_->last().type, QStringLiteral("MATCH"));
  EXPECT_TRUE(std::any_of(rules.default_->cbegin(), rules.default_->cend(),
                          [](const RuleLine& line) { return line.supported == false; }));

  const AdvancedState state = fetch<AdvancedState>("GET", "/v1/advanced");
  EXPECT_TRUE(state.settings.chain_enabled);
  const QList<ChainRule>& chains = state.settings.chains;
  // chains is a reference into state, so state has to outlive these checks. Each call looks for at
  // least one chain of a kind: socks5 with and without auth, http with and without TLS, and one
  // that is switched off.
  const auto has = [&chains](auto test) { return std::any_of(chains.cbegin(), chains.cend(), test); };
  EXPECT_TRUE(has([](const ChainRule& c) { return c.exit.type == "socks5" && !c.exit.auth; }));
  EXPECT_TRUE(has([](const ChainRule& c) { return c.exit.type == "socks5" && c.exit.auth; }));
  EXPECT_TRUE(has([](const ChainRule& c) { return c.exit.type == "http" && !c.exit.tls; }));
  EXPECT_TRUE(has([](const ChainRule& c) { return c.exit.type == "http" && c.exit.tls; }));
  EXPECT_TRUE(has([](const ChainRule& c) { return !c.enabled; }));
  for (const ChainRule& chain : chains) {
    for (const QString& tag : chain.entries) EXPECT_TRUE(state.nodes.contains(tag)) << tag.toStdString();
  }

  call(client_->connect(QString(), QStringLiteral("rule")));
  const auto before = fetch<LogList>("GET", "/v1/logs").lines->size();
  wait(10'000);
  const auto live = fetch<std::optional<QList<ConnItem>>>("GET", "/v1/connections");
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->size(), 10000);
  EXPECT_GT(fetch<LogList>("GET", "/v1/logs").lines->size(), before);

  // The clock stands still through the two closings, because passing time brings connections back,
  // as the wait at the end shows. So closing one of 10000 leaves 9999, and an empty id leaves
  // none.
  call(client_->closeConnection(live->first().id));
  EXPECT_EQ(fetch<std::optional<QList<ConnItem>>>("GET", "/v1/connections")->size(), 9999);
  call(client_->closeConnection(QString()));
  EXPECT_TRUE(fetch<std::optional<QList<ConnItem>>>("GET", "/v1/connections")->isEmpty());
  wait(2000);
  EXPECT_FALSE(fetch<std::optional<QList<ConnItem>>>("GET", "/v1/connections")->isEmpty());
}

// Every text the client must show within bounds comes a megabyte long, and
// the long log line keeps its line breaks and reaches the export whole.
TEST_F(SampleCoreTest, LongTextsReachEveryPlaceThatShowsOne) {
  SampleOptions options;
  options.longTexts = true;
  start(options);
  const auto isLong = [](const std::optional<QString>& text) {
    return text.value_or(QString()).size() >= qsizetype(SampleLongTexts::kLength);
  };
  const Account account = fetch<Account>("GET", "/v1/account");
  EXPECT_TRUE(isLong(account.reason));
  EXPECT_TRUE(isLong(account.plan_content));
  EXPECT_TRUE(
      isLong(fetch<std::optional<QList<StorePlan>>>("GET", "/v1/shop/plans")->first().content));
  EXPECT_TRUE(isLong(fetch<std::optional<QList<Notice>>>("GET", "/v1/notices")->first().content));
  const auto tickets = fetch<std::optional<QList<Ticket>>>("GET", "/v1/tickets");
  ASSERT_FALSE(tickets->isEmpty());
  for (const Ticket& ticket : *tickets) EXPECT_TRUE(isLong(ticket.subject)) << ticket.id;
  EXPECT_TRUE(isLong(call(client_->ticket(tickets->first().id)).subject));
  fetch<std::optional<ShopOK>>("POST", "/v1/invite/code");
  EXPECT_TRUE(isLong(fetch<std::optional<InviteInfo>>("GET", "/v1/invite")->link));
  EXPECT_TRUE(isLong(call(client_->giftCheck(QStringLiteral("GIFT-2026"))).description));
  const OrderResult placed =
      call(client_->placeOrder(3, QStringLiteral("month_price"), std::nullopt));
  ASSERT_TRUE(placed.trade_no);
  EXPECT_TRUE(isLong(fetch<std::optional<QList<Order>>>("GET", "/v1/orders")->first().plan_name));
  EXPECT_TRUE(isLong(call(client_->order(*placed.trade_no)).plan_name));

  // The lines are copied out of the temporary answer, so the iterator found below stays valid. The
  // export is then searched for the complete text, line breaks included.
  const QList<LogLine> lines = *fetch<LogList>("GET", "/v1/logs").lines;
  const auto longLine = std::find_if(lines.cbegin(), lines.cend(),
                                     [&isLong](const LogLine& line) { return isLong(line.text); });
  ASSERT_NE(longLine, lines.cend());
  EXPECT_TRUE(longLine->text.contains(QStringLiteral("\r\n")));
  EXPECT_TRUE(longLine->text.contains(u'\n'));
  EXPECT_TRUE(call(client_->exportLogs()).contains(longLine->text));
}

// With long lists as well, the first records carry the long texts and the
// lists still fit the core link, as they would not with a megabyte in each.
TEST_F(SampleCoreTest, LongTextsWithLongListsStillAnswerWithinTheLinksLimit) {
  SampleOptions options;
  options.longTexts = true;
  options.orders = 40;
  options.tickets = 40;
  start(options);
  // fetch() records a failure if the answer does not come through, so a decoded list is the proof.
  // Forty names of a megabyte each would come to some 40 MB, which is why just the first record is
  // checked for length.
  const auto orders = fetch<std::optional<QList<Order>>>("GET", "/v1/orders");
  ASSERT_TRUE(orders.has_value());
  EXPECT_GE(orders->first().plan_name.value_or(QString()).size(), qsizetype(SampleLongTexts::kLength));
  const auto tickets = fetch<std::optional<QList<Ticket>>>("GET", "/v1/tickets");
  ASSERT_TRUE(tickets.has_value());
  EXPECT_GE(tickets->first().subject.value_or(QString()).size(), qsizetype(SampleLongTexts::kLength));
}

}  // namespace

namespace {

// The long card lists: every option adds that many records after the sample
// ones, each one its own identity, and the lists still decode as the client
// reads them.
TEST_F(SampleCoreTest, CardListsGrowByTheirOptions) {
  SampleOptions options;
  options.orders = 1000;
  options.tickets = 1000;
  options.notices = 1000;
  options.messages = 1000;
  options.rules = 1000;
  options.commissions = 1000;
  start(options);
  // A set drops duplicates, so its size equals the list's just when no key occurs twice. Callers
  // turn numeric ids into strings to share one key type.
  const auto distinct = [](const auto& list, auto keyOf) {
    QSet<QString> keys;
    for (const auto& record : list) keys.insert(keyOf(record));
    return keys.size() == list.size();
  };

  const auto orders = fetch<std::optional<QList<Order>>>("GET", "/v1/orders");
  ASSERT_TRUE(orders.has_value());
  // The expected sizes are the samples plus 1000: orders 0 + 1000, tickets 3 + 1000, notices 4 +
  // 1000, and messages, custom rules and invite logs 2 + 1000 each.
  EXPECT_EQ(orders->size(), 1000);
  EXPECT_TRUE(distinct(*orders, [](const Order& order) { return order.trade_no; }));
  const auto tickets = fetch<std::optional<QList<Ticket>>>("GET", "/v1/tickets");
  ASSERT_TRUE(tickets.has_value());
  EXPECT_EQ(tickets->size(), 1003);
  EXPECT_EQ(tickets->first().id, 100) << "the sample tickets come first";
  EXPECT_TRUE(distinct(*tickets, [](const Ticket& ticket) { return QString::number(ticket.id); }));
  // The samples hold one open ticket, so a count of 1 means that the thousand added ones are
  // closed. An absent closed field counts as open.
  EXPECT_EQ(std::count_if(tickets->cbegin(), tickets->cend(),
                          [](const Ticket& t) { return !t.closed.value_or(false); }),
            1)
      << "still one open ticket";
  const auto notices = fetch<std::optional<QList<Notice>>>("GET", "/v1/notices");
  ASSERT_TRUE(notices.has_value());
  EXPECT_EQ(notices->size(), 1004);
  EXPECT_TRUE(distinct(*notices, [](const Notice& notice) { return QString::number(notice.id); }));
  const Ticket open = call(client_->ticket(100));
  ASSERT_TRUE(open.messages.has_value());
  EXPECT_EQ(open.messages->size(), 1002);
  // The messages run from the oldest to the newest, and the added ones must keep that order.
  EXPECT_LT(open.messages->first().created_at, open.messages->last().created_at);
  const AdvancedState state = fetch<AdvancedState>("GET", "/v1/advanced");
  EXPECT_EQ(state.settings.custom_rules.size(), 1002);
  EXPECT_TRUE(
      distinct(state.settings.custom_rules, [](const CustomRule& rule) { return rule.id; }));
  const RulesInfo rules = fetch<RulesInfo>("GET", "/v1/rules");
  ASSERT_TRUE(rules.custom.has_value());
  EXPECT_EQ(rules.custom->size(), 1002);
  const auto invite = fetch<std::optional<InviteInfo>>("GET", "/v1/invite");
  ASSERT_TRUE(invite.has_value());
  ASSERT_TRUE(invite->logs.has_value());
  EXPECT_EQ(invite->logs->size(), 1002);
}

}  // namespace
