/*
 * Follows the application model from its first greeting of the core to the sign-in form or the
 * main page, and checks the phases it passes, the requests it sends and when it connects by
 * itself. Routes and settings are put in place before the start, since the model acts on them
 * while it starts. Tests move time on with advance(), which covers the 20 seconds of silence and
 * the hourly update check. Against a silent core start() is spawned instead of run, because it
 * cannot finish until the test has brought the core back.
 */
#include "ModelFixture.h"

#include "model/LoginItem.h"

namespace {

using Phase = AppModel::Phase;

class StartupTest : public ModelTest {
 protected:
  // Records every phase the model passes through.
  void recordPhases() {
    // The phase held at the time of this call is not recorded, just the changes after it, so call
    // it before start(). The model is also the context object, so the connection ends with it.
    QObject::connect(model.get(), &AppModel::phaseChanged, model.get(),
                     [this] { phases.append(model->phase()); });
  }
  QList<Phase> phases;
};

TEST_F(StartupTest, FreshModelHoldsItsInitialStateAndAsksNothing) {
  EXPECT_EQ(model->phase(), Phase::starting);
  EXPECT_EQ(model->page(), Page::connect);
  EXPECT_TRUE(model->stack().isEmpty());
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 420);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_EQ(model->status().state, QStringLiteral("stopped"));
  EXPECT_FALSE(model->account().has_value());
  EXPECT_EQ(model->downRate(), 0);
  EXPECT_EQ(model->upRate(), 0);
  EXPECT_EQ(model->accountAt, AppModel::kDistantPast);
  EXPECT_TRUE(model->windowVisible);
  EXPECT_FALSE(model->hasMemo(QStringLiteral("plans")));
  // Work that the constructor might have queued gets its chance to run before the requests are
  // counted.
  settle();
  EXPECT_TRUE(requests().isEmpty());
}

TEST_F(StartupTest, CoreThatAnswersAtOnceLeadsStraightToSignIn) {
  recordPhases();
  run(model->start());
  // A single entry proves that no other phase was signalled on the way from starting to auth.
  EXPECT_EQ(phases, QList<Phase>{Phase{Phase::auth}});
  EXPECT_EQ(requests().mid(0, 3), (QStringList{"GET /v1/hello", "GET /v1/info", "GET /v1/logo"}));
  EXPECT_EQ(requests().last(), QStringLiteral("GET /v1/update?refresh=1"));
}

TEST_F(StartupTest, SignedInStartEntersMainInOrder) {
  routes.json("GET /v1/hello", R"({"logged_in":true,"app_name":"Acme VPN"})");
  recordPhases();
  run(model->start());
  EXPECT_EQ(phases, QList<Phase>{Phase{Phase::main}});
  EXPECT_EQ(model->appName(), QStringLiteral("Acme VPN"));
  const QStringList sent = requests();
  ASSERT_GE(sent.size(), 3);
  EXPECT_EQ(sent.mid(0, 3), (QStringList{"GET /v1/hello", "GET /v1/info", "GET /v1/logo"}));
  // The account load runs beside the first poll; the poll's own order holds.
  const auto at = [&](const char* request) { return sent.indexOf(QString::fromUtf8(request)); };
  EXPECT_GE(at("GET /v1/account?cached=1"), 3);
  EXPECT_GE(at("GET /v1/account"), 3);
  EXPECT_LT(at("GET /v1/status"), at("GET /v1/nodes"));
  EXPECT_LT(at("GET /v1/nodes"), at("POST /v1/latency"));
  EXPECT_LT(at("POST /v1/latency"), at("GET /v1/update?refresh=1"));
  EXPECT_EQ(count("GET /v1/traffic"), 0);  // not connected
  EXPECT_TRUE(model->nodesLoaded());
  EXPECT_EQ(model->account()->email, QStringLiteral("u@example.com"));
  EXPECT_TRUE(model->polling());
}

TEST_F(StartupTest, CoreSilentForNineteenSecondsNeverShowsUnreachable) {
  coreDown();
  recordPhases();
  Tasks::spawn(model->start());
  settle();
  // Time moves in steps of one second, the pace of the retries, so that each failed greeting can
  // start its next wait before the clock goes on.
  for (int second = 1; second <= 19; ++second) advance(1000);
  EXPECT_EQ(model->phase(), Phase::starting);
  coreUp();
  advance(1000);
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_EQ(phases, QList<Phase>{Phase{Phase::auth}});
}

TEST_F(StartupTest, SilentCoreBecomesUnreachableAfterTwentySecondsThenRecovers) {
  coreDown();
  recordPhases();
  Tasks::spawn(model->start());
  settle();
  // The first failure comes at second 0, and those at seconds 1 to 19 leave the phase alone. The
  // one at second 20 reports the core as unreachable.
  for (int second = 1; second <= 19; ++second) advance(1000);
  EXPECT_TRUE(phases.isEmpty());
  advance(1000);  // the failure 20 s after the first
  ASSERT_EQ(phases.size(), 1);
  EXPECT_EQ(phases[0].kind, Phase::unreachable);
  EXPECT_EQ(phases[0].message, QStringLiteral("无法连接核心，请重新打开程序"));
  advance(1000);
  advance(1000);
  // One entry from second 20 and one for each of the two retries since make three, though the
  // phase stays unreachable.
  EXPECT_EQ(phases.size(), 3);     // the message is set again on every failure
  EXPECT_EQ(clock.sleepers(), 1);  // one retry waits: a loop, not a pile of frames

  coreUp();
  advance(1000);
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_EQ(count("GET /v1/hello"), 1);  // only the answered greeting reached the core
  // The answered greeting ends the retry loop, so no wait may be left over.
  EXPECT_EQ(clock.sleepers(), 0);
}

TEST_F(StartupTest, FirstAnswerAppliesInfoLogoAndClearedProxyNotice) {
  routes.json("GET /v1/hello", R"({"logged_in":false,"cleared_proxy":"127.0.0.1:8888"})");
  routes.json("GET /v1/info", R"({"brand_color":"#3366FF","support_url":"https://s.example"})");
  run(model->start());
  EXPECT_EQ(model->info().support_url, QStringLiteral("https://s.example"));
  ASSERT_TRUE(model->toast().has_value());
  EXPECT_TRUE(model->toast()->contains(QStringLiteral("127.0.0.1:8888")));
  EXPECT_TRUE(model->logo().isNull());
}

TEST_F(StartupTest, EmptyClearedProxyShowsNoToast) {
  routes.json("GET /v1/hello", R"({"cleared_proxy":""})");
  run(model->start());
  EXPECT_FALSE(model->toast().has_value());
  EXPECT_EQ(model->phase(), Phase::auth);  // logged_in absent counts as signed out
}

TEST_F(StartupTest, AppNameFallsBackToTheBuildName) {
  EXPECT_EQ(model->appName(), QStringLiteral("Yarvo"));
  routes.json("GET /v1/hello", R"({"app_name":""})");
  run(model->start());
  // An app_name that is sent but empty is taken as it is. The build name stands until the greeting
  // brings one.
  EXPECT_EQ(model->appName(), QString());
}

TEST_F(StartupTest, AutoConnectConnectsOnceSignedInWithoutConflictCheck) {
  defaults().set(QString::fromLatin1(Defaults::kAutoConnect), true);
  startSignedIn();
  // The count of exactly one also rules out a second connect from a later step of the start.
  EXPECT_EQ(count("POST /v1/connect"), 1);
  EXPECT_EQ(count("GET /v1/conflicts"), 0);
  EXPECT_TRUE(model->connected());
}

TEST_F(StartupTest, AutoConnectSkipsWhenAlreadyConnected) {
  defaults().set(QString::fromLatin1(Defaults::kAutoConnect), true);
  // The first poll reports the core as running before the automatic connect is decided, which is
  // what holds it back.
  routes.json("GET /v1/status", R"({"state":"running"})");
  startSignedIn();
  EXPECT_EQ(count("POST /v1/connect"), 0);
}

TEST_F(StartupTest, AutoConnectSkipsWithoutNodes) {
  defaults().set(QString::fromLatin1(Defaults::kAutoConnect), true);
  // The read itself succeeds here; the answer just carries no node list, so there is nothing to
  // connect to.
  routes.json("GET /v1/nodes", "{}");
  startSignedIn();
  EXPECT_EQ(count("POST /v1/connect"), 0);
}

TEST_F(StartupTest, LaunchAtLoginConnectsEvenWithAutoConnectOff) {
  LoginItem::Sources sources;
  sources.arguments = QStringList{QStringLiteral("yarvo"), QStringLiteral("--autostart")};
  LoginItem::detect(sources);
  startSignedIn();
  // What detect() found outlives the model of this test, so it is replaced by empty sources;
  // otherwise later tests would also count as launched at login.
  LoginItem::detect(LoginItem::Sources{});
  EXPECT_EQ(count("POST /v1/connect"), 1);
  EXPECT_EQ(count("GET /v1/conflicts"), 0);
}

TEST_F(StartupTest, SignInThroughTheFormNeverConnectsByItself) {
  defaults().set(QString::fromLatin1(Defaults::kAutoConnect), true);
  run(model->start());
  ASSERT_EQ(model->phase(), Phase::auth);
  // showMain() is called directly from the auth phase, as after a sign-in through the form. The
  // main page is reached with the setting on, yet no connect follows, unlike in a start that is
  // already signed in.
  run(model->showMain());
  EXPECT_EQ(model->phase(), Phase::main);
  EXPECT_EQ(count("POST /v1/connect"), 0);
}

TEST_F(StartupTest, EachSignInRunsOneSilentLatencyTest) {
  startSignedIn();
  EXPECT_EQ(count("POST /v1/latency"), 1);
  // Showing the main page again within the same sign-in adds no test. The logout below makes the
  // next showMain() count as a new sign-in, which brings the total to 2.
  run(model->showMain());
  EXPECT_EQ(count("POST /v1/latency"), 1);
  run(model->logout());
  run(model->showMain());
  EXPECT_EQ(count("POST /v1/latency"), 2);
  advance(400);
  EXPECT_FALSE(model->toast().has_value());  // silent: no "done" toast
}

TEST_F(StartupTest, UpdateTimerChecksHourlyWithoutRefresh) {
  run(model->start());
  // The two counts show that count() compares the whole target: the check made at the start
  // carries refresh=1 and is not counted as the plain one.
  EXPECT_EQ(count("GET /v1/update?refresh=1"), 1);
  EXPECT_EQ(count("GET /v1/update"), 0);
  // 3,599,000 ms is one second short of an hour; the further 1,000 ms make it 3,600,000 and let
  // the timer fire once.
  advance(3'599'000);
  EXPECT_EQ(count("GET /v1/update"), 0);
  advance(1000);
  EXPECT_EQ(count("GET /v1/update"), 1);
}

}  // namespace
