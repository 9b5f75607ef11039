/*
 * Checks how AdvancedStore loads, shows and saves the advanced settings document and the rules
 * listing, against scripted core routes and a real AppModel. Tests start loads and saves as tasks,
 * use late replies to make them overlap, and then compare the store's state with the requests the
 * core recorded. The later tests cover what happens when the store or the sign-in ends in the
 * middle of a task, and the line in which saves from several stores wait for one another.
 */
#include "ModelFixture.h"

#include "model/AdvancedStore.h"
#include "harness/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

using Phase = AppModel::Phase;

class AdvancedStoreTest : public ModelTest {
 protected:
  // The document carries a key the client does not know and a "nodes" member beside the settings,
  // and its port 7000 tells a loaded state from an edited one.
  void SetUp() override {
    routes.json("GET /v1/advanced",
                R"({"settings":{"lan_port":7000,"future_key":{"x":1}},"nodes":["a"]})");
    routes.json("GET /v1/rules", R"({"custom":[],"builtin":true})");
    routes.json("POST /v1/advanced", "null");
  }

  // The 200 ms are real time, not the model's clock: long enough for a test to act while the
  // request is still out.
  ScriptedReply slow(const QByteArray& body, int status = 200) {
    ScriptedReply reply = ScriptedReply::json(body, status);
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  }

  // Pumps the event loop until the core has received the request, for at most five seconds. A
  // failed assertion here returns from this helper only; the calling test goes on.
  void waitForRequest(const QString& request) {
    QElapsedTimer waited;
    waited.start();
    while (count(request) == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents();
    ASSERT_GT(count(request), 0);
  }

  // Everything but the port stays at its default, so a later check of the port tells which edit is
  // shown or was sent.
  static AdvancedSettings edited(qint64 port) {
    AdvancedSettings settings;
    settings.lan_port = port;
    return settings;
  }

  AdvancedStore store;
};

TEST_F(AdvancedStoreTest, LoadReadsTheDocumentAndOnRequestTheRules) {
  run(store.load(*model, false));
  ASSERT_TRUE(store.state().has_value());
  EXPECT_EQ(store.state()->settings.lan_port, 7000);
  // A load without the rules must leave them unset, not empty.
  EXPECT_FALSE(store.rules().has_value());
  run(store.load(*model, true));
  ASSERT_TRUE(store.rules().has_value());
  EXPECT_EQ(store.rules()->builtin, true);
  EXPECT_FALSE(store.loading());
}

// The slow answer keeps the first load running when the second starts; the second must end without
// a request and without disturbing the first.
TEST_F(AdvancedStoreTest, SecondLoadWhileOneRunsSendsNothing) {
  routes.set("GET /v1/advanced", slow(R"({"settings":{}})"));
  Tasks::spawn(store.load(*model, false));
  Tasks::spawn(store.load(*model, false));
  settle();
  EXPECT_EQ(count("GET /v1/advanced"), 1);
  EXPECT_TRUE(store.state().has_value());
}

// The save is still waiting for its late answer when the load starts. The load is dropped whole,
// the rules it asked for included.
TEST_F(AdvancedStoreTest, LoadWhileSavingSendsNothing) {
  routes.set("POST /v1/advanced", slow("null"));
  Tasks::spawn(store.save(*model, edited(1)));
  run(store.load(*model, true));
  EXPECT_EQ(count("GET /v1/advanced"), 0);
  EXPECT_EQ(count("GET /v1/rules"), 0);
}

// The load's document, with port 7000, arrives after about 200 ms, while the save is out for 400
// ms. The load must then discard that older document but still go on to fetch the rules.
TEST_F(AdvancedStoreTest, SaveDuringALoadKeepsItsEditAndTheRulesStillArrive) {
  run(store.load(*model, false));
  routes.set("GET /v1/advanced", slow(R"({"settings":{"lan_port":7000}})"));
  Tasks::spawn(store.load(*model, true));
  waitForRequest(QStringLiteral("GET /v1/advanced"));
  ScriptedReply slowSave = slow("null");
  slowSave.delay = std::chrono::milliseconds(400);
  routes.set("POST /v1/advanced", slowSave);
  Tasks::spawn(store.save(*model, edited(1234)));
  EXPECT_EQ(store.state()->settings.lan_port, 1234);  // shown at once
  settle();
  EXPECT_EQ(store.state()->settings.lan_port, 1234);
  EXPECT_TRUE(store.rules().has_value());
  EXPECT_FALSE(store.saving());
  EXPECT_FALSE(store.loading());
}

// With nothing loaded there is no state to put the edit into, and a save does not create one. The
// document still goes out complete: custom_rules is present although the edit never set it.
TEST_F(AdvancedStoreTest, SaveWithoutStateSendsTheDocumentAndLeavesStateEmpty) {
  const auto outcome = awaitTask(store.save(*model, edited(8080)));
  EXPECT_TRUE(outcome.ok());
  EXPECT_FALSE(store.state().has_value());
  const QJsonObject body = QJsonDocument::fromJson(core_.lastRequest().body).object();
  EXPECT_EQ(body.value(QStringLiteral("lan_port")).toInt(), 8080);
  EXPECT_TRUE(body.contains(QStringLiteral("custom_rules")));
}

// The settings are copied from the loaded state, and the copy carries future_key along. Losing it
// would wipe a setting of a newer core on each save.
TEST_F(AdvancedStoreTest, SaveSendsBackKeysTheClientDoesNotKnow) {
  run(store.load(*model, false));
  AdvancedSettings settings = store.state()->settings;
  settings.lan_share = true;
  awaitTask(store.save(*model, settings));
  const QJsonObject body = QJsonDocument::fromJson(core_.lastRequest().body).object();
  EXPECT_TRUE(body.value(QStringLiteral("lan_share")).toBool());
  EXPECT_EQ(body.value(QStringLiteral("future_key")).toObject().value(QStringLiteral("x")).toInt(),
            1);
}

// The failure reaches the caller as an error and raises no toast, so the caller has to report it.
// The edit stays in the state, so the user can try again without typing it anew.
TEST_F(AdvancedStoreTest, FailedSaveThrowsAndKeepsTheEditOnScreen) {
  run(store.load(*model, false));
  routes.json("POST /v1/advanced", R"({"error":"端口被占用"})", 500);
  const auto outcome = awaitTask(store.save(*model, edited(1)));
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->message, QStringLiteral("端口被占用"));
  EXPECT_EQ(store.state()->settings.lan_port, 1);
  EXPECT_FALSE(store.saving());
  EXPECT_FALSE(model->toast().has_value());
}

// The pages and dialogs report a failed save themselves, "auth" alike: the
// sign-in goes on.
TEST_F(AdvancedStoreTest, TrySaveAnswersTheFailureAndKeepsTheSignIn) {
  startSignedIn();
  run(store.load(*model, false));
  const auto saved = awaitTask(store.trySave(*model, edited(1)));
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(saved.value->saved);
  EXPECT_FALSE(saved.value->failure.has_value());
  // The same kind of answer to a load ends the sign-in; here the phase must stay main.
  routes.json("POST /v1/advanced", R"({"error":"登录已过期","kind":"auth"})", 401);
  const auto failed = awaitTask(store.trySave(*model, edited(2)));
  // The task itself succeeds: trySave returns the refusal as a value where save throws it.
  ASSERT_TRUE(failed.ok());
  EXPECT_FALSE(failed.value->saved);
  EXPECT_EQ(failed.value->failure, QStringLiteral("登录已过期"));
  EXPECT_EQ(model->phase(), Phase::main);
  EXPECT_FALSE(model->toast().has_value());
}

// The document is asked for first, so its auth failure stops the load before the rules request.
// The loading flag must be cleared on this early way out too, or later loads would be dropped.
TEST_F(AdvancedStoreTest, AuthFailureOfTheDocumentEndsTheSignInWithoutRules) {
  startSignedIn();
  routes.json("GET /v1/advanced", R"({"error":"x","kind":"auth"})", 401);
  run(store.load(*model, true));
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_EQ(count("GET /v1/rules"), 0);
  EXPECT_FALSE(store.loading());
}

// The two halves of a load fail separately: the document taken before the rules request stays.
TEST_F(AdvancedStoreTest, RulesFailureShowsAToastAndKeepsTheDocument) {
  routes.json("GET /v1/rules", R"({"error":"规则读取失败"})", 500);
  run(store.load(*model, true));
  EXPECT_EQ(model->toast(), QStringLiteral("规则读取失败"));
  EXPECT_TRUE(store.state().has_value());
  EXPECT_FALSE(store.rules().has_value());
}

// A save is followed by a connect request only if the model knows the tunnel as running. The first
// save happens without that and must send no connect.
TEST_F(AdvancedStoreTest, SaveReconnectsOnlyAConnectedTunnel) {
  startSignedIn();
  awaitTask(store.save(*model, edited(1)));
  settle();
  EXPECT_EQ(count("POST /v1/connect"), 0);
  routes.json("GET /v1/status", R"({"state":"running"})");
  // The model learns the new status only as its clock moves on; without this step the second save
  // would not reconnect either.
  advance(1000);
  const int before = mark();
  awaitTask(store.save(*model, edited(2)));
  settle();
  EXPECT_EQ(since(before), (QStringList{"POST /v1/advanced", "POST /v1/connect"}));
}

// The store is deleted while its load waits for the document. When the answer comes, the load must
// notice this before touching a member, and must not go on to the rules.
TEST_F(AdvancedStoreTest, StoreGoneDuringALoadIsLeftAlone) {
  auto* doomed = new AdvancedStore();
  routes.set("GET /v1/advanced", slow(R"({"settings":{}})"));
  Tasks::spawn(doomed->load(*model, true));
  delete doomed;
  settle();
  EXPECT_EQ(count("GET /v1/rules"), 0);
}

// A reload's answers are kept (their unchanged rules take the storage of
// those shown) on the core link's pool when the user leaves the page and its
// store goes: the hand-backs are the document's answer, its keep, the
// listing's answer and its keep.
struct GoneCase {
  const char* name;
  // Counted from 1 in the order given above: 2 is the document's keep, 4 the listing's keep.
  int handBack;
  QStringList askedAfter;
  friend void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }
};

class StoreGoneWhileKeeping : public AdvancedStoreTest,
                              public ::testing::WithParamInterface<GoneCase> {};

TEST_P(StoreGoneWhileKeeping, IsLeftAlone) {
  const GoneCase& c = GetParam();
  // The document and the listing hold the same rule, and the reload brings it again unchanged,
  // which is the case where storage is shared with what is shown.
  const QByteArray rule = R"([{"id":"r1","type":"DOMAIN","value":"a","target":"proxy"}])";
  routes.json("GET /v1/advanced", R"({"settings":{"custom_rules":)" + rule + "}}");
  routes.json("GET /v1/rules", R"({"custom":)" + rule + "}");
  auto doomed = std::make_unique<AdvancedStore>();
  // This first load fills the store, so that the second one has something to compare its answers
  // with.
  run(doomed->load(*model, true));
  ASSERT_TRUE(doomed->state() && doomed->rules());
  const int before = mark();
  BeforeResume goes(c.handBack, [&doomed] { doomed.reset(); });
  run(doomed->load(*model, true));
  settle();
  // Without this check the test would also pass if the store had never been destroyed during the
  // reload.
  ASSERT_TRUE(goes.acted());
  EXPECT_EQ(since(before), c.askedAfter);
  EXPECT_FALSE(model->toast());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKeep, StoreGoneWhileKeeping,
    ::testing::Values(GoneCase{"Document", 2, {"GET /v1/advanced"}},
                      GoneCase{"Listing", 4, {"GET /v1/advanced", "GET /v1/rules"}}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// A store that outlives the sign-in (its page is deleted later, after the
// hand-backs already queued): a sign-in that ends while the document's or
// the listing's answer is kept leaves the store as it was, and the listing
// is not asked for on the next user's behalf.
class SignInEndsWhileKeeping : public AdvancedStoreTest,
                               public ::testing::WithParamInterface<SignInEnding> {};

// Each round loads a first version, changes both routes, and ends the sign-in at the chosen
// hand-back of the reload. At hand-back 2 the new document is not taken yet, so port 7000 stays;
// at 4 it already was, so 7001 shows. The new listing is taken in neither round.
TEST_P(SignInEndsWhileKeeping, TheStoreKeepsWhatItShowedAndAsksNothingMore) {
  struct Keep {
    const char* name;
    int handBack;  // the document's answer, its keep, the listing's answer, its keep
    QStringList askedAfter;
    qint64 portAfter;  // the document shown: the listing's keep comes after it was taken
  };
  const Keep keeps[] = {{"document", 2, {"GET /v1/advanced"}, 7000},
                        {"listing", 4, {"GET /v1/advanced", "GET /v1/rules"}, 7001}};
  for (const Keep& keep : keeps) {
    SCOPED_TRACE(keep.name);
    // The previous round ended the sign-in, and not every ending leaves the model on its main
    // page.
    if (model->phase() != Phase::main) startSignedIn();
    AdvancedStore kept;
    run(kept.load(*model, true));
    ASSERT_TRUE(kept.state() && kept.rules());
    routes.json("GET /v1/advanced", R"({"settings":{"lan_port":7001}})");
    routes.json("GET /v1/rules", R"({"custom":[],"builtin":false})");
    const int before = mark();
    BeforeResume ends(keep.handBack, [this] { endSignIn(GetParam()); });
    run(kept.load(*model, true));
    ASSERT_TRUE(ends.acted());
    // Counted per request instead of comparing whole lists, so other requests made around the
    // ending do not matter.
    for (const char* request : {"GET /v1/advanced", "GET /v1/rules"}) {
      EXPECT_EQ(since(before).count(QLatin1String(request)),
                keep.askedAfter.count(QLatin1String(request)))
          << request;
    }
    EXPECT_EQ(kept.state()->settings.lan_port, keep.portAfter);
    // The reload's listing says false; true shows that the old one was kept.
    EXPECT_EQ(kept.rules()->builtin, true);
    EXPECT_FALSE(kept.loading());
    // Puts the first version back, as the next round expects port 7000 from its first load.
    routes.json("GET /v1/advanced",
                R"({"settings":{"lan_port":7000,"future_key":{"x":1}},"nodes":["a"]})");
    routes.json("GET /v1/rules", R"({"custom":[],"builtin":true})");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, SignInEndsWhileKeeping,
                         ::testing::Values(SignInEnding::signOut, SignInEnding::expired,
                                           SignInEnding::newSignIn));

// The lan_port of each document the core received, in arrival order.
QList<qint64> postedPorts(const QList<RecordedRequest>& requests) {
  QList<qint64> ports;
  for (const RecordedRequest& request : requests) {
    if (request.method != QLatin1String("POST") || request.target != QLatin1String("/v1/advanced"))
      continue;
    ports.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("lan_port")).toInteger());
  }
  return ports;
}

TEST_F(AdvancedStoreTest, QuickSavesOfTwoPagesReachTheCoreOneAfterAnother) {
  // Two pages, two stores: the settings page and the rules page of one model.
  AdvancedStore other;
  run(store.load(*model, false));
  run(other.load(*model, false));
  ScriptedReply slowSave = slow("null");
  slowSave.delay = std::chrono::milliseconds(600);
  routes.set("POST /v1/advanced", slowSave);
  const qint64 older = 7000 + QRandomGenerator::global()->bounded(100);
  const qint64 newer = older + 1;
  Tasks::spawn(store.save(*model, edited(older)));
  waitForRequest(QStringLiteral("POST /v1/advanced"));
  routes.json("POST /v1/advanced", "null");
  Tasks::spawn(other.save(*model, edited(newer)));
  // Both pages show their own edit at once.
  EXPECT_EQ(store.state()->settings.lan_port, older);
  EXPECT_EQ(other.state()->settings.lan_port, newer);

  // While the first document is still with the core, the second waits.
  QElapsedTimer waited;
  // 250 ms lie well within the first reply's 600 ms, so a second document sent too early would
  // show up here.
  waited.start();
  while (waited.elapsed() < 250) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(count("POST /v1/advanced"), 1);
  EXPECT_TRUE(other.saving());

  settle();
  // Arrival order matters because the last document the core receives is the one that stays.
  EXPECT_EQ(postedPorts(recorded()), (QList<qint64>{older, newer}));
  EXPECT_FALSE(store.saving());
  EXPECT_FALSE(other.saving());
}

// The second save is queued while the first still waits for its refusal. The failure must reach
// only the first caller and still pass the turn on.
TEST_F(AdvancedStoreTest, FailedSaveDoesNotHoldUpTheNext) {
  ScriptedReply failing = ScriptedReply::json(R"({"error":"写入失败"})", 500);
  failing.delay = std::chrono::milliseconds(200);
  routes.set("POST /v1/advanced", failing);
  std::optional<TaskOutcome<bool>> first;
  // Stores the outcome of a spawned save where the test can read it later. The references live in
  // the coroutine's frame, so what they refer to must outlive the task.
  auto firstSave = [](AdvancedStore& s, AppModel& m,
                      std::optional<TaskOutcome<bool>>& out) -> QCoro::Task<> {
    out = co_await detail::capture(s.save(m, edited(1)));
  };
  Tasks::spawn(firstSave(store, *model, first));
  waitForRequest(QStringLiteral("POST /v1/advanced"));
  routes.json("POST /v1/advanced", "null");
  const auto second = awaitTask(store.save(*model, edited(2)));
  settle();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(first->error.has_value());
  EXPECT_EQ(first->error->message, QStringLiteral("写入失败"));
  EXPECT_EQ(second.value, true);
  EXPECT_EQ(postedPorts(recorded()), (QList<qint64>{1, 2}));
}

// The second store is deleted while its save waits in line. Its edit must go out all the same, so
// a waiting save may not depend on its store being alive.
TEST_F(AdvancedStoreTest, SaveOfAPageLeftWhileItWaitsStillReachesTheCore) {
  ScriptedReply slowSave = slow("null");
  slowSave.delay = std::chrono::milliseconds(300);
  routes.set("POST /v1/advanced", slowSave);
  Tasks::spawn(store.save(*model, edited(1)));
  waitForRequest(QStringLiteral("POST /v1/advanced"));
  routes.json("POST /v1/advanced", "null");
  auto* left = new AdvancedStore();
  Tasks::spawn(left->save(*model, edited(2)));
  delete left;
  settle();
  EXPECT_EQ(postedPorts(recorded()), (QList<qint64>{1, 2}));
}

TEST_F(AdvancedStoreTest, ASaveWaitingInLineWhenTheUserSignsOutIsDropped) {
  startSignedIn();
  std::optional<TaskOutcome<bool>> inFlight;
  std::optional<TaskOutcome<bool>> waiting;
  auto save = [](AdvancedStore& s, AppModel& m, qint64 port,
                 std::optional<TaskOutcome<bool>>& out) -> QCoro::Task<> {
    out = co_await detail::capture(s.save(m, edited(port)));
  };
  // Holding the first answer keeps one save with the core and the other in line until the sign-in
  // has changed.
  holdNext(ScriptedReply::json("null"));
  Tasks::spawn(save(store, *model, 1, inFlight));
  Tasks::spawn(save(store, *model, 2, waiting));
  // The first document is with the core, the second waits for its turn; the
  // user signs out and another sign-in begins before the answer.
  ASSERT_NO_FATAL_FAILURE(answerLateIntoANewSignIn());
  EXPECT_EQ(postedPorts(recorded()), QList<qint64>{1}) << "the old sign-in's edit went out";
  ASSERT_TRUE(inFlight && waiting);
  EXPECT_EQ(inFlight->value, false) << "an answer for the old sign-in is not reported";
  // Both tasks end with false and no error: a dropped save is neither a success nor a failure to
  // report.
  EXPECT_EQ(waiting->value, false);
  EXPECT_FALSE(store.saving());
  EXPECT_FALSE(model->toast());

  // The new sign-in's own saves go as before.
  EXPECT_EQ(awaitTask(store.save(*model, edited(3))).value, true);
  EXPECT_EQ(postedPorts(recorded()), (QList<qint64>{1, 3}));
}

TEST_F(AdvancedStoreTest, LoadWaitsOutEveryQueuedSaveOfItsStore) {
  run(store.load(*model, false));
  ScriptedReply slowSave = slow("null");
  slowSave.delay = std::chrono::milliseconds(300);
  routes.set("POST /v1/advanced", slowSave);
  Tasks::spawn(store.save(*model, edited(1)));
  Tasks::spawn(store.save(*model, edited(2)));
  waitForRequest(QStringLiteral("POST /v1/advanced"));
  routes.json("POST /v1/advanced", "null");
  // The baseline includes the load at the top of the test.
  const int before = count("GET /v1/advanced");
  // The first save's answer is still out, the second waits behind it: a load
  // now would put an older document over the edit on screen.
  Tasks::spawn(store.load(*model, false));
  settle();
  // Still unchanged after both saves are done: the load is dropped, not postponed.
  EXPECT_EQ(count("GET /v1/advanced"), before);
  // The saving mark has to last until the second save ends. If the first one's end cleared it, a
  // load could slip in between and replace port 2.
  EXPECT_EQ(store.state()->settings.lan_port, 2);
  EXPECT_FALSE(store.saving());
}

TEST_F(AdvancedStoreTest, NothingOfTheDocumentIsLogged) {
  // The document carries exit-proxy passwords; a failed save in the
  // background must not write it, or any part of it, to the log.
  const QString secret = QStringLiteral("pw-") + QString::number(QRandomGenerator::global()->generate());
  AdvancedSettings settings;
  ChainRule rule;
  rule.id = QStringLiteral("r1");
  rule.exit.auth = true;
  rule.exit.username = QStringLiteral("user");
  rule.exit.password = secret;
  settings.chains = {rule};
  // Static because a message handler is a plain function pointer, so the lambda cannot capture a
  // local list.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
  // The refusal itself repeats the secret, so logging the core's error text would be caught as
  // well as logging the document.
  routes.error("POST /v1/advanced", QStringLiteral("bad document ") + secret, QString(), 400);
  Tasks::spawn(store.save(*model, settings));
  settle();
  // The second round covers a save that succeeds, with the same secret in the document.
  routes.json("POST /v1/advanced", "null");
  Tasks::spawn(store.save(*model, settings));
  settle();
  // The handler is global to the process and is put back before the checks, so their own output
  // does not end up in the list being examined.
  qInstallMessageHandler(previous);
  // Both documents must really have gone out, or an empty log would prove nothing.
  EXPECT_EQ(count("POST /v1/advanced"), 2);
  for (const QString& message : messages) {
    EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("password"))) << message.toStdString();
  }
}

TEST(AdvancedTargetTest, TargetTexts) {
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("direct")), QStringLiteral("直连"));
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("block")), QStringLiteral("拒绝访问"));
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("proxy")), QStringLiteral("代理"));
  // A rule without a target reads the same as one with "proxy".
  EXPECT_EQ(AdvancedStore::targetText(std::nullopt), QStringLiteral("代理"));
}

}  // namespace
