#include "ModelFixture.h"

#include "core/CoreError.h"
#include "harness/OverTheCap.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace {

using Phase = AppModel::Phase;

class PollTest : public ModelTest {};

TEST_F(PollTest, PollOutsideMainChangesNothing) {
  run(model->pollOnce(true));
  EXPECT_TRUE(requests().isEmpty());
  run(model->start());  // auth
  const int before = mark();
  run(model->pollOnce(true));
  EXPECT_TRUE(since(before).isEmpty());
}

TEST_F(PollTest, NodesAreReadOnTheFullPollAndEverySecondTick) {
  startSignedIn();  // tick 1 was the full poll
  int before = mark();
  advance(600);  // tick 2
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/nodes"}));
  before = mark();
  advance(1000);  // tick 3
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status"}));
  before = mark();
  run(model->pollOnce(true));  // tick 4, full anyway
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/nodes"}));
  before = mark();
  run(model->pollOnce(true));  // tick 5: full reads the nodes on an odd tick
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/nodes"}));
}

TEST_F(PollTest, NodesAreReadEverySecondTickAlsoWhileTheWindowIsOffScreen) {
  startSignedIn();
  model->setWindowShown(false);  // closed to the tray: the tray still shows them
  int before = mark();
  advance(600);   // tick 2
  advance(1000);  // tick 3
  advance(1000);  // tick 4
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/nodes", "GET /v1/status",
                                        "GET /v1/status", "GET /v1/nodes"}));
  before = mark();
  model->setWindowShown(true);
  advance(0);
  EXPECT_TRUE(since(before).isEmpty()) << "nothing read out of turn";
}

// At rest every poll brings the same answers: nothing is announced, so
// that no view and no tray wakes up for them.
TEST_F(PollTest, APollThatBringsNothingNewAnnouncesNothing) {
  struct Case {
    const char* name;
    QByteArray status;
  };
  const Case cases[] = {
      {"disconnected", R"({"state":"stopped","logged_in":true})"},
      {"connected, no traffic", R"({"state":"running","logged_in":true})"},
  };
  startSignedIn();
  routes.json("GET /v1/traffic", R"({"up":100,"down":200})");
  for (const Case& c : cases) {
    routes.json("GET /v1/status", c.status);
    advance(1000);
    advance(1000);
    advance(1000);  // the rates primed and settled at 0
    int announced = 0;
    QStringList heard;
    const auto count = [&](const char* name) {
      return [&announced, &heard, name] {
        ++announced;
        heard << QString::fromLatin1(name);
      };
    };
    const QMetaObject::Connection all[] = {
        QObject::connect(model.get(), &AppModel::changed, count("changed")),
        QObject::connect(model.get(), &AppModel::statusChanged, count("status")),
        QObject::connect(model.get(), &AppModel::ratesChanged, count("rates")),
        QObject::connect(model.get(), &AppModel::nodesChanged, count("nodes")),
        QObject::connect(model.get(), &AppModel::nodesLoadedChanged, count("nodesLoaded")),
    };
    const int before = mark();
    for (int i = 0; i < 6; ++i) advance(1000);
    EXPECT_GE(since(before).count(QStringLiteral("GET /v1/nodes")), 3) << c.name << ": polls ran";
    EXPECT_EQ(announced, 0) << c.name << ": " << heard.join(u' ').toStdString();
    for (const auto& connection : all) QObject::disconnect(connection);
  }

  // News still comes through.
  int rates = 0;
  QObject::connect(model.get(), &AppModel::ratesChanged, [&rates] { ++rates; });
  routes.json("GET /v1/traffic", R"({"up":100,"down":1200})");
  advance(1000);
  EXPECT_EQ(rates, 1);
  EXPECT_GT(model->downRate(), 0);
}

// A tick's reads go to the core link's worker together, and come back in two
// hand-backs at most: the status and the traffic as soon as they are read,
// the node list after.
TEST_F(PollTest, ATickHandsItsReadsToAWorkerAndBackTwiceAtMost) {
  struct Case {
    const char* name;
    QStringList asked;
    int fewest;
    int most;
  };
  const Case cases[] = {
      {"tick 2: status, traffic and nodes",
       {"GET /v1/status", "GET /v1/traffic", "GET /v1/nodes"},
       1,
       2},
      {"tick 3: status and traffic", {"GET /v1/status", "GET /v1/traffic"}, 1, 1},
  };
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  for (const Case& c : cases) {  // ticks 2 and 3, the timer standing still
    const int before = mark();
    int taken = 0;
    {
      const HandBackCounter handBacks;
      Tasks::spawn(model->pollOnce(false));
      settle();
      taken = handBacks.taken();
    }
    EXPECT_EQ(since(before), c.asked) << c.name;
    EXPECT_TRUE(model->connected()) << c.name;
    EXPECT_GE(taken, c.fewest) << c.name;
    EXPECT_LE(taken, c.most) << c.name;
  }
}

TEST_F(PollTest, TrafficIsReadOnlyWhileConnected) {
  startSignedIn();
  int before = mark();
  advance(600);
  EXPECT_FALSE(since(before).contains(QStringLiteral("GET /v1/traffic")));
  routes.json("GET /v1/status", R"({"state":"running"})");
  before = mark();
  advance(1000);
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/traffic"}));
}

TEST_F(PollTest, BusyPollSkipsTheStatusButNotTheRest) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  advance(600);  // tick 2: connected
  ScriptedReply slow = ScriptedReply::json(R"({"state":"stopped"})");
  slow.delay = std::chrono::milliseconds(300);
  routes.set("POST /v1/disconnect", slow);
  Tasks::spawn(model->toggleConnect());
  QElapsedTimer waited;
  waited.start();
  while (!model->busy() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_TRUE(model->busy());
  ScriptedReply slowTraffic = ScriptedReply::json(R"({"up":1,"down":2})");
  slowTraffic.delay = std::chrono::milliseconds(300);
  routes.set("GET /v1/traffic", slowTraffic);
  const int before = mark();
  Tasks::spawn(model->pollOnce(false));  // tick 3
  // Tick 4 finds tick 3's traffic read still waiting and leaves it to that one.
  Tasks::spawn(model->pollOnce(false));
  settle();
  const QStringList sent = since(before);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/status")), 0);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/traffic")), 1);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/nodes")), 1);
  EXPECT_FALSE(model->busy());
}

TEST_F(PollTest, StatusSayingSignedOutEndsTheSignIn) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"stopped","logged_in":false})");
  advance(600);
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_TRUE(model->authNotice().has_value());
  EXPECT_FALSE(model->polling());
}

TEST_F(PollTest, StatusWithoutSignedInFlagChangesNothing) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"stopped"})");
  advance(600);
  EXPECT_EQ(model->phase(), Phase::main);
}

TEST_F(PollTest, AuthFailureOfAPollEndsTheSignInOtherFailuresAreSilent) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"error":"boom"})", 500);
  int before = mark();
  advance(600);  // tick 2: the failed status ends the poll before the nodes
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status"}));
  EXPECT_EQ(model->phase(), Phase::main);
  EXPECT_FALSE(model->toast().has_value());
  routes.json("GET /v1/status", R"({"error":"expired","kind":"auth"})", 401);
  advance(1000);
  EXPECT_EQ(model->phase(), Phase::auth);
}

// --- A core that accepts and never answers -------------------------------------

class SilentCoreTest : public ModelTest {
 protected:
  void silence(const QString& request) {
    routes.set(request, ScriptedReply{.ending = ScriptedReply::Ending::neverAnswer});
  }
  void answerAgain() {
    routes.json("GET /v1/status", R"({"state":"stopped"})");
    routes.json("GET /v1/traffic", R"({"up":0,"down":0})");
    routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"selected":"a","mode":"rule"})");
  }
};

TEST_F(SilentCoreTest, OneReadOfEachKindWaitsAndCommandsStillGoOutAtOnce) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  routes.json("GET /v1/nodes",
              R"({"nodes":[{"tag":"a"}],"selected":"a","mode":"rule","testing":true})");
  advance(1000);
  ASSERT_TRUE(model->connected());
  ASSERT_TRUE(model->latencyWatchRunning());

  for (const char* request : {"GET /v1/status", "GET /v1/traffic", "GET /v1/nodes"})
    silence(QString::fromLatin1(request));
  int before = mark();
  advance(60'000);  // sixty polls and a hundred and fifty latency ticks
  const QStringList sent = since(before);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/status")), 1);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/traffic")), 1);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/nodes")), 2);  // the poll's and the watch's
  EXPECT_EQ(core_.heldConnections(), 4);
  EXPECT_LE(CoreClient::pool().activeThreadCount(), 4);
  EXPECT_EQ(model->phase(), Phase::main);

  // The user's commands are not queued behind the silent reads.
  routes.json("POST /v1/disconnect", R"({"state":"stopped"})");
  before = mark();
  run(model->toggleConnect());
  EXPECT_EQ(since(before), (QStringList{"POST /v1/disconnect"}));
  EXPECT_FALSE(model->connected());
  before = mark();
  run(model->toggleConnect());
  EXPECT_EQ(since(before), (QStringList{"GET /v1/conflicts", "POST /v1/connect"}));
  EXPECT_TRUE(model->connected());
  EXPECT_FALSE(model->busy());

  // Once the held reads end (here the core hangs up), every kind is read again.
  answerAgain();
  core_.releaseHeld();
  settle();
  before = mark();
  advance(1000);
  EXPECT_TRUE(since(before).contains(QStringLiteral("GET /v1/status")));
  EXPECT_TRUE(since(before).contains(QStringLiteral("GET /v1/nodes")));
}

TEST_F(PollTest, ReadStillWaitingStoresItsAnswerWhenItComes) {
  startSignedIn();
  ScriptedReply late = ScriptedReply::json(R"({"state":"running"})");
  late.delay = std::chrono::milliseconds(300);
  routes.set("GET /v1/status", late);
  const int before = mark();
  Tasks::spawn(model->pollOnce(false));
  Tasks::spawn(model->pollOnce(false));  // finds the first status read waiting
  settle();
  EXPECT_EQ(since(before).count(QStringLiteral("GET /v1/status")), 1);
  EXPECT_TRUE(model->connected());
}

// --- Reads that take long ------------------------------------------------------

class SlowNodesTest : public ModelTest {
 protected:
  static constexpr const char* kNodes =
      R"({"nodes":[{"tag":"a"},{"tag":"b"},{"tag":"late"}],"selected":"","mode":"rule"})";
  // Every node read waits until core_.releaseHeld().
  void holdNodeReads() {
    ScriptedReply held = ScriptedReply::json(kNodes);
    held.hold = true;
    routes.set("GET /v1/nodes", held);
  }
  // The reads held so far answer; the ones after them answer at once.
  void releaseReads() {
    routes.json("GET /v1/nodes", kNodes);
    routes.json("GET /v1/traffic", R"({"up":0,"down":0})");
    core_.releaseHeld();
    settle();
  }
  int heldOpen() const { return core_.heldConnections(); }
};

// The core runs the tunnel and its node list never comes: the window says
// connected at once, the timer runs, and the ticks go on reading the status.
TEST_F(SlowNodesTest, ANodeReadThatNeverReturnsLeavesTheStateShownAndThePollGoingOn) {
  routes.json("GET /v1/hello", R"({"logged_in":true})");
  routes.json("GET /v1/status", R"({"state":"running"})");
  routes.set("GET /v1/nodes", ScriptedReply{.ending = ScriptedReply::Ending::neverAnswer});
  run(model->start());
  ASSERT_EQ(model->phase(), Phase::main);
  EXPECT_TRUE(model->connected()) << "before the first tick of the timer";
  EXPECT_TRUE(model->polling());
  EXPECT_FALSE(model->nodesLoaded());

  routes.json("GET /v1/status", R"({"state":"stopped"})");
  const int before = mark();
  advance(1000);
  EXPECT_FALSE(model->connected()) << "one tick later";
  advance(1000);
  advance(1000);
  const QStringList sent = since(before);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/status")), 3);
  EXPECT_EQ(sent.count(QStringLiteral("GET /v1/nodes")), 0) << "one node read waits at a time";
  EXPECT_EQ(model->phase(), Phase::main);
}

// A tick whose traffic read is slow hands its status back after later ticks
// have shown theirs: they skip the traffic read it still makes, and one of
// them waits on a slow node list. The tunnel flips meanwhile: each status is
// shown once, in the order read, and the slow tick's older status never
// comes back.
TEST_F(SlowNodesTest, AStatusThatALaterTickReplacedNeverComesBack) {
  startSignedIn();
  ScriptedReply slowTraffic = ScriptedReply::json(R"({"up":0,"down":0})");
  slowTraffic.hold = true;
  routes.set("GET /v1/traffic", slowTraffic);
  holdNodeReads();
  QStringList shown;
  QObject::connect(model.get(), &AppModel::statusChanged,
                   [this, &shown] { shown << model->status().state.value_or(QString()); });
  // Tick 2's traffic read waits, and its status with it; tick 4's node read.
  const char* const states[] = {"running", "running", "stopped", "stopped"};
  for (const char* state : states) {
    routes.json("GET /v1/status", QByteArray(R"({"state":")") + state + R"("})");
    advance(1000);  // ticks 2 to 5
  }
  ASSERT_EQ(core_.heldConnections(), 2);
  EXPECT_EQ(shown, (QStringList{"running", "stopped"})) << "ticks 3 and 4";
  releaseReads();
  ASSERT_TRUE(model->nodesLoaded());
  EXPECT_EQ(model->nodes().nodes->size(), 3) << "the slow list is taken";
  EXPECT_EQ(shown, (QStringList{"running", "stopped"})) << "tick 2's running stays out";
  EXPECT_FALSE(model->connected());
}

// The same for the traffic counters. A tick's counters wait in the main
// thread's queue while a later tick, at the same moment, reads and shows the
// same counters, with a node read of an earlier tick still out. The rates
// never fall to zero for the older reading, nor jump after it.
TEST_F(SlowNodesTest, TrafficCountersThatALaterTickReplacedNeverComeBack) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  qint64 down = 10'000;
  const auto nextCounters = [this, &down] {
    down += 1'000;
    routes.json("GET /v1/traffic",
                QByteArray(R"({"up":0,"down":)") + QByteArray::number(down) + "}");
  };
  nextCounters();
  advance(1000);  // tick 2: primes the rates
  holdNodeReads();
  QList<double> rates;
  QObject::connect(model.get(), &AppModel::ratesChanged,
                   [this, &rates] { rates << model->downRate(); });
  for (int tick = 3; tick <= 4; ++tick) {  // tick 4's node read waits
    nextCounters();
    advance(1000);
  }
  nextCounters();
  {
    // Tick 6 runs to its end before tick 5's counters are taken.
    BeforeResume later(1, [this] {
      EXPECT_TRUE(finishOnHandBacks(model->pollOnce(false), 5000, [this] { return heldOpen(); }));
    });
    advance(1000);  // tick 5
    ASSERT_TRUE(later.acted());
  }
  ASSERT_EQ(core_.heldConnections(), 1);
  releaseReads();
  nextCounters();
  advance(1000);  // tick 7
  EXPECT_EQ(rates, QList<double>{1'000}) << "one rate, never dropped nor jumped";
  EXPECT_DOUBLE_EQ(model->downRate(), 1'000);
}

// --- A reading that comes after a later one of its kind ------------------------

// A reading of one tick waits in the main thread's queue while a later tick
// runs to its end and stores its own; then it is taken: what the later tick
// stored stays. For each kind the poll hands back.
TEST_F(PollTest, AReadingOvertakenByALaterTicksReadingOfItsKindIsDropped) {
  struct Case {
    const char* name;
    const char* request;
    QByteArray older;
    QByteArray newer;
    bool nodes;  // the reading comes in the node list's hand-back
    std::function<void(const AppModel&)> check;
  };
  const Case cases[] = {
      {"status", "GET /v1/status", R"({"state":"running"})", R"({"state":"stopped"})", false,
       [](const AppModel& m) { EXPECT_FALSE(m.connected()); }},
      {"traffic", "GET /v1/traffic", R"({"up":0,"down":2000})", R"({"up":0,"down":3000})", false,
       [](const AppModel& m) { EXPECT_GT(m.downRate(), 0) << "no falling counter"; }},
      {"nodes", "GET /v1/nodes", R"({"nodes":[{"tag":"older"}]})", R"({"nodes":[{"tag":"newer"}]})",
       true,
       [](const AppModel& m) {
         ASSERT_TRUE(m.nodes().nodes && !m.nodes().nodes->isEmpty());
         EXPECT_EQ(m.nodes().nodes->first().tag, QStringLiteral("newer"));
       }},
  };
  startSignedIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString request = QString::fromLatin1(c.request);
    routes.json("GET /v1/status", R"({"state":"running"})");
    routes.json("GET /v1/traffic", R"({"up":0,"down":1000})");
    advance(1000);
    // The node list's read waits until the main thread waits for it, so
    // that it comes back in a hand-back of its own.
    ScriptedReply older = ScriptedReply::json(c.older);
    older.hold = c.nodes;
    routes.set(request, older);
    const auto laterTick = [&] {
      routes.json(request, c.newer);
      EXPECT_TRUE(finishOnHandBacks(model->pollOnce(true)));
    };
    std::optional<BeforeResume> later;
    if (!c.nodes) later.emplace(1, laterTick);
    Tasks::spawn(model->pollOnce(true));
    settleAroundHeld();
    if (c.nodes) {
      ASSERT_EQ(core_.heldConnections(), 1);
      later.emplace(1, laterTick);
      core_.releaseHeld();
      settle();
    }
    ASSERT_TRUE(later->acted());
    c.check(*model);
  }
}

struct UsageCase {
  const char* name;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
  bool windowVisible;
  bool connected;
  Page page;
  bool subPage;
  qint64 accountAgeMs;
  bool refreshes;
};

class UsageRefreshTest : public ModelTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageRefreshTest, AccountIsRefreshedOnTheThirtiethTickOnlyWhenWatched) {
  const UsageCase c = GetParam();
  startSignedIn();
  if (c.connected) routes.json("GET /v1/status", R"({"state":"running"})");
  model->windowVisible = c.windowVisible;
  model->navigate(c.page);
  if (c.subPage) model->push([] { return static_cast<QWidget*>(nullptr); });
  for (int tick = 2; tick < 30; ++tick) advance(1000);
  model->accountAt = model->now() - c.accountAgeMs;
  const qint64 stamped = model->accountAt;
  const int before = mark();
  advance(1000);  // tick 30
  EXPECT_EQ(since(before).contains(QStringLiteral("GET /v1/account")), c.refreshes) << c.name;
  if (c.refreshes) {
    EXPECT_GT(model->accountAt, stamped);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, UsageRefreshTest,
    ::testing::Values(UsageCase{"all hold", true, true, Page::connect, false, 600'000, true},
                      UsageCase{"window hidden", false, true, Page::connect, false, 600'000, false},
                      UsageCase{"disconnected", true, false, Page::connect, false, 600'000, false},
                      UsageCase{"other page", true, true, Page::store, false, 600'000, false},
                      UsageCase{"sub-page", true, true, Page::connect, true, 600'000, false},
                      UsageCase{"fresh account", true, true, Page::connect, false, 599'000,
                                false}));

TEST_F(PollTest, SixtiethTickMeasuresTheAccountAgeAgain) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  for (int tick = 2; tick < 30; ++tick) advance(1000);
  model->accountAt = model->now() - 600'000;
  advance(1000);  // tick 30: refreshes and stamps
  const int before = mark();
  for (int tick = 31; tick <= 60; ++tick) advance(1000);
  EXPECT_FALSE(since(before).contains(QStringLiteral("GET /v1/account")));
}

// --- Rates -------------------------------------------------------------------

class RatesTest : public ModelTest {
 protected:
  void connectedAt(qint64 up, qint64 down) {
    routes.json("GET /v1/traffic",
                QStringLiteral(R"({"up":%1,"down":%2})").arg(up).arg(down).toUtf8());
  }
};

TEST_F(RatesTest, DisconnectedRatesStayZero) {
  startSignedIn();
  connectedAt(5'000, 5'000);
  advance(1000);
  EXPECT_EQ(model->downRate(), 0);
  EXPECT_EQ(model->upRate(), 0);
}

TEST_F(RatesTest, FirstReadingPrimesThenTheSecondGivesBytesPerSecond) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  connectedAt(1'000, 2'000'000);
  advance(600);
  EXPECT_EQ(model->downRate(), 0);
  connectedAt(501'000, 3'000'000);
  advance(1000);
  EXPECT_DOUBLE_EQ(model->downRate(), 1'000'000);
  EXPECT_DOUBLE_EQ(model->upRate(), 500'000);
}

TEST_F(RatesTest, ReadingsCloserThanAFifthOfASecondAreDividedByIt) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  connectedAt(0, 1'000);
  advance(600);
  connectedAt(0, 2'000);
  clock.advance(50);
  run(model->pollOnce(false));
  EXPECT_DOUBLE_EQ(model->downRate(), 1'000 / 0.2);
}

TEST_F(RatesTest, FallingCounterGivesZeroThenCountsFromTheNewReading) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  connectedAt(10'000, 10'000);
  advance(600);
  connectedAt(20'000, 5'000);  // the core restarted its download counter
  advance(1000);
  EXPECT_EQ(model->downRate(), 0);
  EXPECT_EQ(model->upRate(), 0);
  connectedAt(20'500, 6'000);
  advance(1000);
  EXPECT_DOUBLE_EQ(model->downRate(), 1'000);
  EXPECT_DOUBLE_EQ(model->upRate(), 500);
}

TEST_F(RatesTest, AFailedReadDropsTheRatesAtOnce) {
  struct Case {
    const char* name;
    const char* failing;
  };
  const Case cases[] = {{"status", "GET /v1/status"}, {"traffic", "GET /v1/traffic"}};
  startSignedIn();
  for (const Case& c : cases) {
    routes.json("GET /v1/status", R"({"state":"running"})");
    connectedAt(1'000, 2'000'000);
    advance(1000);
    connectedAt(501'000, 3'000'000);
    advance(1000);
    ASSERT_GT(model->downRate(), 0) << c.name;
    routes.json(QString::fromLatin1(c.failing), R"({"error":"boom"})", 500);
    advance(1000);
    EXPECT_EQ(model->downRate(), 0) << c.name;
    EXPECT_EQ(model->upRate(), 0) << c.name;
    EXPECT_EQ(model->phase(), Phase::main) << c.name;
  }
}

// --- A core that goes away -----------------------------------------------------

TEST_F(PollTest, ACoreGoneForTwentySecondsShowsUnreachableAndStartsOverWhenBack) {
  startSignedIn();
  routes.json("GET /v1/status", R"({"state":"running"})");
  routes.json("GET /v1/traffic", R"({"up":100,"down":100})");
  advance(1000);
  model->setMemo(QStringLiteral("orders"), qint64(1));
  ASSERT_TRUE(model->connected());

  coreDown();
  for (int second = 1; second <= 20; ++second) advance(1000);
  EXPECT_EQ(model->phase(), Phase::main) << "19 s of failed reads: not yet";
  EXPECT_EQ(model->downRate(), 0);
  advance(1000);  // the failure 20 s after the first
  EXPECT_EQ(model->phase().kind, Phase::unreachable);
  EXPECT_EQ(model->phase().message, CoreError::unreachable().message);
  EXPECT_FALSE(model->polling());
  EXPECT_FALSE(model->connected()) << "no tunnel is claimed while the core is gone";
  EXPECT_FALSE(model->account());
  EXPECT_FALSE(model->hasMemo(QStringLiteral("orders")));
  advance(5000);
  EXPECT_EQ(model->phase().kind, Phase::unreachable);

  routes.json("GET /v1/status", R"({"state":"stopped"})");
  const int before = mark();
  coreUp();
  advance(1000);
  EXPECT_EQ(model->phase(), Phase::main);
  const QStringList sent = since(before);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.first(), QStringLiteral("GET /v1/hello")) << "back through start-up";
  EXPECT_TRUE(sent.contains(QStringLiteral("GET /v1/account")));
  EXPECT_TRUE(model->polling());
  EXPECT_EQ(clock.sleepers(), 0) << "start-up's retry loop has ended";

  // A core that stays away after a start-up that found nobody signed in.
  routes.json("GET /v1/hello", R"({"logged_in":false})");
  coreDown();
  for (int second = 1; second <= 21; ++second) advance(1000);
  ASSERT_EQ(model->phase().kind, Phase::unreachable);
  coreUp();
  advance(1000);
  EXPECT_EQ(model->phase(), Phase::auth);
}

TEST_F(PollTest, AnAnswerWithinTwentySecondsStartsTheCountAgain) {
  startSignedIn();
  coreDown();
  for (int second = 1; second <= 15; ++second) advance(1000);
  coreUp();
  advance(1000);
  coreDown();
  for (int second = 1; second <= 15; ++second) advance(1000);
  EXPECT_EQ(model->phase(), Phase::main);
}

// --- Nodes and latency ---------------------------------------------------------

TEST_F(PollTest, UserLatencyTestHoldsItsToastAndAnnouncesTheEnd) {
  startSignedIn();
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"testing":true})");
  run(model->testLatency());
  EXPECT_EQ(model->toast(), QStringLiteral("正在测试延迟…"));
  advance(400);
  advance(2600);  // still testing: the toast is held, with no time limit
  EXPECT_EQ(model->toast(), QStringLiteral("正在测试延迟…"));
  EXPECT_TRUE(model->latencyWatchRunning());
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}]})");
  advance(400);
  EXPECT_EQ(model->toast(), QStringLiteral("延迟测试完成"));
  EXPECT_FALSE(model->latencyWatchRunning());
  advance(2600);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(PollTest, SecondLatencyTestJoinsTheRunningWatch) {
  startSignedIn();
  routes.json("GET /v1/nodes", R"({"testing":true})");
  run(model->testLatency());
  run(model->testLatency());
  EXPECT_EQ(clock.repeaters(), 3);  // poll, update check, one watch
  routes.json("GET /v1/nodes", "{}");
  advance(400);
  EXPECT_FALSE(model->latencyWatchRunning());
}

TEST_F(PollTest, NodeUpdateFailureShowsTheErrorAndReadsTheListAgain) {
  startSignedIn();
  routes.json("POST /v1/nodes/update", R"({"error":"订阅更新失败"})", 500);
  const int before = mark();
  run(model->updateNodes());
  EXPECT_EQ(model->toast(), QStringLiteral("订阅更新失败"));
  EXPECT_EQ(since(before), (QStringList{"POST /v1/nodes/update", "GET /v1/nodes"}));
  EXPECT_NE(model->nodes().updating, true);
}

TEST_F(PollTest, NodeUpdateSuccessReplacesTheListAndReloadsTheAccount) {
  startSignedIn();
  routes.json("POST /v1/nodes/update", R"({"nodes":[{"tag":"new"}]})");
  run(model->updateNodes());
  EXPECT_EQ(model->toast(), QStringLiteral("节点已更新"));
  ASSERT_TRUE(model->nodes().nodes.has_value());
  EXPECT_EQ(model->nodes().nodes->first().tag, QStringLiteral("new"));
  EXPECT_EQ(model->accountAt, model->now());
}

// A node list over the core link's reply cap costs the core and the client
// the whole reply on every read: the poll does not read it again before its
// back-off, and the nodes held go, so that no older node is shown as the
// core's; the choice stays. Each of the user's actions reads it once, an
// update that went through says so, and a list that fits again ends it.
TEST_F(PollTest, NodesOverTheCapAreTooLargeAndReadOncePerUserAction) {
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"old"}],"selected":"old"})");
  startSignedIn();
  ASSERT_TRUE(model->nodes().nodes.has_value());
  routes.set("GET /v1/nodes", overTheCap());
  int before = mark();
  advance(600);  // tick 2 reads the nodes
  EXPECT_EQ(since(before), (QStringList{"GET /v1/status", "GET /v1/nodes"}));
  EXPECT_TRUE(model->nodesTooLarge());
  EXPECT_TRUE(model->nodesLoaded());
  EXPECT_FALSE(model->nodes().nodes.has_value()) << "no old node stays as the core's";
  EXPECT_EQ(model->chosenNode(), QStringLiteral("old")) << "the choice known before stays";
  EXPECT_TRUE(model->hasNodes());
  EXPECT_EQ(model->phase(), Phase::main) << "not an end of the sign-in";

  before = mark();
  for (int tick = 0; tick < 6; ++tick) advance(1000);
  EXPECT_EQ(since(before), QStringList(6, QStringLiteral("GET /v1/status")))
      << "the timer reads the status, and the list not before its back-off";

  // The user's update: its own answer is the list, read once, and the
  // ticks while it runs do not read the list either.
  ScriptedReply update = overTheCap();
  update.hold = true;
  routes.set("POST /v1/nodes/update", update);
  before = mark();
  run(model->updateNodes());
  EXPECT_EQ(model->nodes().updating, true);
  advance(1000);
  advance(1000);
  core_.releaseHeld();
  settle();
  EXPECT_EQ(since(before), (QStringList{"POST /v1/nodes/update", "GET /v1/status",
                                        "GET /v1/status", "GET /v1/account"}));
  EXPECT_TRUE(model->nodesTooLarge());
  EXPECT_NE(model->nodes().updating, true);
  EXPECT_EQ(model->toast(), QStringLiteral("节点已更新")) << "the update went through";
  EXPECT_EQ(model->chosenNode(), QStringLiteral("old"));

  // A latency test reads the list once at its end; the watch then has
  // nothing it can learn and ends at once.
  before = mark();
  run(model->testLatency());
  advance(400);
  EXPECT_FALSE(model->latencyWatchRunning());
  EXPECT_EQ(model->toast(), QStringLiteral("延迟测试完成"));
  for (int tick = 0; tick < 4; ++tick) advance(1000);
  EXPECT_EQ(since(before).count(QStringLiteral("GET /v1/nodes")), 1);

  // A list that fits again: taken, and the poll reads it on its timer again.
  routes.json("POST /v1/nodes/update", R"({"nodes":[{"tag":"new"}]})");
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"new"}]})");
  run(model->updateNodes());
  EXPECT_FALSE(model->nodesTooLarge());
  ASSERT_TRUE(model->nodes().nodes.has_value());
  EXPECT_EQ(model->nodes().nodes->first().tag, QStringLiteral("new"));
  advance(400);  // the update's latency watch
  before = mark();
  advance(1000);
  advance(1000);
  EXPECT_EQ(since(before).count(QStringLiteral("GET /v1/nodes")), 1);
}

// A new sign-in and a new start of the core each read an oversized list once:
// the first poll's read, and no more before the back-off, the silent latency
// test included.
TEST_F(PollTest, NodesOverTheCapAreReadOnceBySignInAndByACoreRestart) {
  routes.set("GET /v1/nodes", overTheCap());
  startSignedIn();
  for (int tick = 0; tick < 4; ++tick) advance(1000);
  EXPECT_TRUE(model->nodesTooLarge());
  EXPECT_EQ(count("GET /v1/nodes"), 1);

  // Connecting works, with the only choice known: the automatic one.
  run(model->toggleConnect());
  EXPECT_EQ(count("POST /v1/connect"), 1);
  routes.json("GET /v1/status", R"({"state":"stopped"})");

  coreDown();
  for (int second = 1; second <= 21; ++second) advance(1000);
  ASSERT_EQ(model->phase().kind, Phase::unreachable);
  EXPECT_FALSE(model->nodesTooLarge()) << "the next start reads afresh";
  coreUp();
  advance(1000);
  ASSERT_EQ(model->phase(), Phase::main);
  for (int tick = 0; tick < 4; ++tick) advance(1000);
  EXPECT_TRUE(model->nodesTooLarge());
  EXPECT_EQ(count("GET /v1/nodes"), 2);
}

// A node list over the cap still says what the list decides, besides the
// list: the chosen node, the mode, the node the automatic choice picks and
// whether a latency test runs. Those stand for the core's own choice; when
// an answer cannot say them, the ones known before stay.
TEST_F(PollTest, ANodeListOverTheCapStillTellsTheCoresChoice) {
  startSignedIn();
  routes.set("GET /v1/nodes", overTheCapRecord(R"("auto_pick":"p","mode":"global")",
                                                R"("selected":"far","testing":false)"));
  advance(1000);  // tick 2 reads the nodes
  ASSERT_TRUE(model->nodesTooLarge());
  EXPECT_FALSE(model->nodes().nodes.has_value());
  EXPECT_EQ(model->chosenNode(), QStringLiteral("far")) << "no list to look it up in";
  EXPECT_EQ(model->mode(), QStringLiteral("global"));
  ASSERT_TRUE(model->autoPick().has_value());
  EXPECT_EQ(model->autoPick()->tag, QStringLiteral("p"));
  EXPECT_TRUE(model->hasNodes());

  // The back-off's read cannot say: what was known stays.
  routes.set("GET /v1/nodes", overTheCap());
  const int before = count("GET /v1/nodes");
  advance(ReadBackoff::kFirstWaitMs);
  ASSERT_EQ(count("GET /v1/nodes"), before + 1);
  ASSERT_TRUE(model->nodesTooLarge());
  EXPECT_EQ(model->chosenNode(), QStringLiteral("far"));
  EXPECT_EQ(model->mode(), QStringLiteral("global"));
}

// A latency test on a node list too large to show: the watch learns when it
// ends from what the answers say besides the list, reading one every few
// seconds rather than at each of its ticks, and announces the end.
TEST_F(PollTest, ALatencyTestOnANodeListTooLargeToShowEndsWhenTheCoreSaysSo) {
  startSignedIn();
  routes.set("GET /v1/nodes", overTheCapRecord(R"("mode":"rule")", R"("testing":true)"));
  run(model->testLatency());
  ASSERT_TRUE(model->nodesTooLarge());
  ASSERT_TRUE(model->latencyWatchRunning());
  const int before = count("GET /v1/nodes");
  advance(4800);  // twelve ticks of the watch
  EXPECT_EQ(count("GET /v1/nodes"), before) << "not at every tick";
  EXPECT_EQ(model->toast(), QStringLiteral("正在测试延迟…"));
  routes.set("GET /v1/nodes", overTheCapRecord(R"("mode":"rule")", R"("testing":false)"));
  advance(400);
  EXPECT_EQ(count("GET /v1/nodes"), before + 1) << "five seconds on";
  EXPECT_EQ(model->toast(), QStringLiteral("延迟测试完成"));
  EXPECT_FALSE(model->latencyWatchRunning());
}

// A list too large to show is read again on a back-off: a minute after it
// was refused, then twice as long after each further refusal. Once it fits,
// it is shown, and read every second tick again.
TEST_F(PollTest, ANodeListTooLargeThenSmallIsShownSmallAfterTheBackOff) {
  startSignedIn();
  routes.set("GET /v1/nodes", overTheCap());
  advance(1000);  // tick 2
  ASSERT_TRUE(model->nodesTooLarge());
  const auto readsIn = [this](qint64 ms) {
    const int before = count("GET /v1/nodes");
    for (qint64 passed = 0; passed < ms; passed += 1000) advance(1000);
    return count("GET /v1/nodes") - before;
  };
  EXPECT_EQ(readsIn(ReadBackoff::kFirstWaitMs - 1000), 0);
  EXPECT_EQ(readsIn(1000), 1) << "a minute after the refusal";
  ASSERT_TRUE(model->nodesTooLarge());
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"selected":"a","mode":"rule"})");
  EXPECT_EQ(readsIn(2 * ReadBackoff::kFirstWaitMs - 1000), 0) << "twice as long the next time";
  EXPECT_EQ(readsIn(1000), 1);
  EXPECT_FALSE(model->nodesTooLarge());
  ASSERT_TRUE(model->nodes().nodes.has_value());
  EXPECT_EQ(model->nodes().nodes->size(), 1);
  EXPECT_EQ(readsIn(4000), 2) << "every second tick again";
}

// A user who looks again (the window comes on screen, the home page opens)
// has a list too large to show read at the next tick that reads the list.
TEST_F(PollTest, ANodeListTooLargeIsReadAgainWhenTheWindowIsShownOrTheHomePageOpens) {
  const struct {
    const char* name;
    std::function<void(AppModel&)> away, back;
  } cases[] = {
      {"window", [](AppModel& m) { m.setWindowShown(false); },
       [](AppModel& m) { m.setWindowShown(true); }},
      {"home page", [](AppModel& m) { m.navigate(Page::store); },
       [](AppModel& m) { m.navigate(Page::connect); }},
  };
  startSignedIn();
  routes.set("GET /v1/nodes", overTheCap());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    advance(1000);
    advance(1000);
    ASSERT_TRUE(model->nodesTooLarge());
    c.away(*model);
    int before = count("GET /v1/nodes");
    advance(4000);
    EXPECT_EQ(count("GET /v1/nodes"), before) << "away: the back-off holds";
    c.back(*model);
    advance(2000);
    EXPECT_EQ(count("GET /v1/nodes"), before + 1) << "back: read at once";
    before = count("GET /v1/nodes");
    advance(4000);
    EXPECT_EQ(count("GET /v1/nodes"), before) << "then the back-off again";
  }
}

// The reads of a sign-in that ended and still wait on the core do not hold
// back those of the next sign-in: each kind is read at once.
TEST_F(PollTest, TheReadsOfASignInThatEndedDoNotHoldBackTheNext) {
  const struct {
    const char* name;
    const char* request;
    int reads;  // by the next sign-in's first poll and its latency watch's first tick
  } cases[] = {
      {"status", "GET /v1/status", 1},
      {"nodes, of the poll and the latency watch", "GET /v1/nodes", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString request = QString::fromLatin1(c.request);
    routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"testing":true})");
    run(model->logout());
    run(model->showMain());
    ASSERT_TRUE(model->latencyWatchRunning());
    routes.set(request, ScriptedReply{.ending = ScriptedReply::Ending::neverAnswer});
    advance(2000);  // the poll's and the watch's reads of that kind wait
    ASSERT_GE(core_.heldConnections(), 1);

    routes.json("GET /v1/status", R"({"state":"stopped"})");
    routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"b"}],"testing":true})");
    run(model->logout());
    const int before = mark();
    run(model->showMain());
    advance(400);
    EXPECT_EQ(since(before).count(request), c.reads);
    ASSERT_TRUE(model->nodes().nodes.has_value());
    EXPECT_EQ(model->nodes().nodes->first().tag, QStringLiteral("b"));
    core_.releaseHeld();
    settle();
  }
}

// A list over the cap that comes back after the user signed out belongs to
// the account that left: the next sign-in starts without the state.
TEST_F(PollTest, ANodeListOverTheCapAnsweredAfterASignOutTouchesNothing) {
  startSignedIn();
  ScriptedReply held = overTheCap();
  held.hold = true;
  routes.set("GET /v1/nodes", held);
  run(model->testLatency());
  run(model->logout());
  ASSERT_NE(model->phase(), Phase::main);
  core_.releaseHeld();
  settle();
  EXPECT_FALSE(model->nodesTooLarge());
}

TEST_F(PollTest, DerivedNodeValues) {
  startSignedIn();
  NodeList list;
  list.nodes = QList<NodeMeta>{NodeMeta{QStringLiteral("a")}, NodeMeta{QStringLiteral("b")}};
  list.selected = QStringLiteral("gone");
  list.auto_now = QStringLiteral("b");
  list.mode = QStringLiteral("Global");
  model->setNodes(list);
  EXPECT_EQ(model->chosenNode(), QString());
  EXPECT_EQ(model->mode(), QStringLiteral("rule"));
  EXPECT_FALSE(model->autoShown().has_value());  // not connected
  CoreStatus running;
  running.state = QStringLiteral("running");
  model->setStatus(running);
  ASSERT_TRUE(model->autoShown().has_value());
  EXPECT_EQ(model->autoShown()->tag, QStringLiteral("b"));
  list.auto_pick = QStringLiteral("a");
  list.mode = QStringLiteral("global");
  model->setNodes(list);
  EXPECT_EQ(model->autoShown()->tag, QStringLiteral("a"));
  EXPECT_EQ(model->mode(), QStringLiteral("global"));
  // Each new list is read afresh: a choice that appears, then goes again.
  list.selected = QString(QStringLiteral("b"));
  model->setNodes(list);
  EXPECT_EQ(model->chosenNode(), QStringLiteral("b"));
  EXPECT_FALSE(model->autoShown().has_value());
  list.nodes = QList<NodeMeta>{NodeMeta{QStringLiteral("a")}};
  model->setNodes(list);
  EXPECT_EQ(model->chosenNode(), QString());
  EXPECT_EQ(model->autoShown()->tag, QStringLiteral("a"));
  EXPECT_FALSE(model->nodeMeta(QStringLiteral("zz")).has_value());
  model->setNodes(NodeList{});
  EXPECT_FALSE(model->nodeMeta(QStringLiteral("a")).has_value());
}

// Polls read the same list again and again: the model keeps the data it
// holds, so that the views and the tray tell an unchanged list cheaply, and
// announces only a list that differs.
TEST_F(PollTest, AnEqualNodeListKeepsTheHeldDataAndIsAnnouncedOnlyWhenItDiffers) {
  startSignedIn();
  const NodeList held = model->nodes();
  ASSERT_TRUE(held.nodes && !held.nodes->isEmpty());
  int announced = 0;
  QObject::connect(model.get(), &AppModel::nodesChanged, [&announced] { ++announced; });

  advance(2000);
  EXPECT_EQ(announced, 0) << "the same list again";
  EXPECT_EQ(model->nodes().nodes->constData(), held.nodes->constData()) << "the same data";

  NodeList copy;  // equal, built apart
  copy.nodes = QList<NodeMeta>{};
  for (const NodeMeta& node : *held.nodes)
    copy.nodes->append(NodeMeta{node.tag + QString(), node.type, node.region, node.udp_only});
  copy.selected = held.selected;
  copy.mode = held.mode;
  copy.latency = QMap<QString, qint64>{{QStringLiteral("a"), 12}};
  model->setNodes(copy);
  EXPECT_EQ(announced, 1) << "new latencies";
  EXPECT_EQ(model->nodes().nodes->constData(), held.nodes->constData());
  const auto latency = model->nodes().latency;
  copy.latency = QMap<QString, qint64>{{QStringLiteral("a"), 12}};
  model->setNodes(copy);
  EXPECT_TRUE(model->nodes().latency->isSharedWith(*latency));
  EXPECT_EQ(announced, 1);

  copy.nodes->append(NodeMeta{QStringLiteral("c")});
  model->setNodes(copy);
  EXPECT_EQ(model->nodes().nodes->size(), held.nodes->size() + 1);
  EXPECT_NE(model->nodes().nodes->constData(), held.nodes->constData());
}

}  // namespace
