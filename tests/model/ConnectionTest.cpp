/*
 * Drives the app model through connecting, disconnecting, reconnecting and node or mode choice
 * against scripted routes, and checks the resulting model state together with the requests sent.
 * Many tests script a route, take mark(), run a model task to its end and compare since(mark) with
 * an ordered list, so an extra or reordered request fails just as a lost one does. Confirm dialogs
 * are not drawn: the fixture keeps the latest request, and a test calls its action by hand. A
 * separate parameterised suite checks the conflict text without a model. A route has to be set
 * before the step that reads it.
 */
#include "ModelFixture.h"

#include "base/L.h"
#include "harness/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Phase = AppModel::Phase;

// Hooks the model's callbacks so that a test can observe window requests, busy periods and confirm
// requests without any real window.
class ConnectionTest : public ModelTest {
 protected:
  void SetUp() override {
    model->features.onNeedWindow = [this] { ++windowRequests; };
    // Copies the request, so its texts and action can still be used after this callback has
    // returned. The factory handed back yields a null widget, as no test here looks at the view.
    model->features.makeConfirmDialog = [this](const ConfirmRequest& request) {
      confirm = request;
      return ViewFactory([] { return static_cast<QWidget*>(nullptr); });
    };
    // Counts only the changes that leave the model busy, so one whole busy period adds 1 and not
    // 2.
    QObject::connect(model.get(), &AppModel::busyChanged, model.get(), [this] {
      if (model->busy()) ++busyRuns;
    });
  }

  // Gets to connected through a status read, not a connect request, so later counts of POST
  // /v1/connect start at 0. The route must report running before time is advanced.
  void connectedNow() {
    routes.json("GET /v1/status", R"({"state":"running"})");
    advance(1000);
    ASSERT_TRUE(model->connected());
  }

  // Searches from the newest request back, so a repeated request yields its latest body. The key
  // is method, space and target, as in "POST /v1/connect". With no match, or a body that is not a
  // JSON object, the result is an empty object, whose values read as empty strings and false.
  QJsonObject lastBody(const QString& request) const {
    const QList<RecordedRequest> all = recorded();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
      if (it->method + QLatin1Char(' ') + it->target == request) {
        return QJsonDocument::fromJson(it->body).object();
      }
    }
    return {};
  }

  // Both counters add up over a whole test; tests that look at a single step set busyRuns back to
  // 0 first.
  int windowRequests = 0;
  int busyRuns = 0;
  // Stays empty until the model asks for confirmation, which is how tests tell that no dialog was
  // wanted.
  std::optional<ConfirmRequest> confirm;
};

TEST_F(ConnectionTest, PowerWhileConnectedDisconnectsWithoutConflictCheck) {
  startSignedIn();
  connectedNow();
  // Taken after the sign-in and the status read, so their requests stay out of the compared list.
  const int before = mark();
  run(model->toggleConnect());
  EXPECT_EQ(since(before), (QStringList{"POST /v1/disconnect"}));
  EXPECT_FALSE(model->connected());
  EXPECT_EQ(busyRuns, 1);
  EXPECT_FALSE(model->busy());
}

TEST_F(ConnectionTest, PowerWhileBusySendsNothing) {
  // The first toggle is left in flight with a 300 ms connect answer, and the second runs in that
  // gap. Totals of 1 for both routes show that the second toggle sent neither a conflict check nor
  // a connect.
  startSignedIn();
  ScriptedReply slow = ScriptedReply::json(R"({"state":"running"})");
  slow.delay = std::chrono::milliseconds(300);
  routes.set("POST /v1/connect", slow);
  Tasks::spawn(model->toggleConnect());
  // Pumps the event loop until the model turns busy, but for 5000 ms at most, so a model that
  // never does fails the assertion below instead of hanging the test. Without that assertion the
  // second toggle might run on an idle model and prove nothing.
  QElapsedTimer waited;
  waited.start();
  while (!model->busy() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_TRUE(model->busy());
  run(model->toggleConnect());
  EXPECT_EQ(count("GET /v1/conflicts"), 1);
  EXPECT_EQ(count("POST /v1/connect"), 1);
}

TEST_F(ConnectionTest, ConnectSendsSelectedNodeModeAndAdapter) {
  startSignedIn();
  // Must be in place before time advances: the connect body is built from the node list the model
  // has read by then, here node "a" and mode "global".
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"selected":"a","mode":"global"})");
  advance(1000);
  advance(1000);
  const int before = mark();
  run(model->toggleConnect());
  EXPECT_EQ(since(before), (QStringList{"GET /v1/conflicts", "POST /v1/connect"}));
  const QJsonObject body = lastBody(QStringLiteral("POST /v1/connect"));
  EXPECT_EQ(body.value(QStringLiteral("node")).toString(), QStringLiteral("a"));
  EXPECT_EQ(body.value(QStringLiteral("mode")).toString(), QStringLiteral("global"));
  EXPECT_TRUE(body.value(QStringLiteral("tun")).toBool());
  EXPECT_TRUE(model->connected());
}

TEST_F(ConnectionTest, OnlyProgramNamesAreNoConflict) {
  startSignedIn();
  // Program names come with no VPN, adapter or proxy, so they give no reason to ask and the
  // connect goes straight out.
  routes.json("GET /v1/conflicts", R"({"apps":["Other"],"proxy":""})");
  run(model->toggleConnect());
  EXPECT_FALSE(confirm.has_value());
  EXPECT_EQ(count("POST /v1/connect"), 1);
}

TEST_F(ConnectionTest, FailedConflictCheckCountsAsNoConflict) {
  startSignedIn();
  // The check itself fails with a 500, yet the connect still goes out, so a broken check cannot
  // keep the user offline.
  routes.json("GET /v1/conflicts", R"({"error":"x"})", 500);
  run(model->toggleConnect());
  EXPECT_FALSE(confirm.has_value());
  EXPECT_EQ(count("POST /v1/connect"), 1);
}

// Confirmation has two halves. The toggle ends once the dialog is up, with no connect sent; the
// connect runs only when the stored action is called.
TEST_F(ConnectionTest, ConflictAsksForConfirmationAndConnectsNothingYet) {
  startSignedIn();
  routes.json("GET /v1/conflicts", R"({"vpn":["Work"]})");
  run(model->toggleConnect());
  ASSERT_TRUE(confirm.has_value());
  EXPECT_EQ(windowRequests, 1);
  EXPECT_EQ(confirm->title, QStringLiteral("检测到其他代理软件"));
  EXPECT_EQ(confirm->confirmLabel, QStringLiteral("仍然连接"));
  EXPECT_TRUE(confirm->message.contains(QStringLiteral("「Work」")));
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialogWidth(), 460);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_EQ(count("POST /v1/connect"), 0);

  // Runs the second half by hand. The outcome carries success or error back to whoever called the
  // action.
  const auto outcome = awaitTask(confirm->action());
  EXPECT_TRUE(outcome.ok());
  EXPECT_TRUE(model->connected());
  EXPECT_FALSE(model->busy());
}

// A failure after confirmation travels back in the action's outcome, so no toast appears. Compare
// the next test, where no dialog is open and the same kind of failure becomes a toast followed by
// a status read.
TEST_F(ConnectionTest, ConfirmedConnectFailureGoesBackToTheDialog) {
  startSignedIn();
  routes.json("GET /v1/conflicts", R"({"tun":["utun9"]})");
  routes.json("POST /v1/connect", R"({"error":"节点不可用"})", 500);
  run(model->toggleConnect());
  ASSERT_TRUE(confirm.has_value());
  const int before = mark();
  const auto outcome = awaitTask(confirm->action());
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->message, QStringLiteral("节点不可用"));
  EXPECT_FALSE(model->toast().has_value());
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(since(before), (QStringList{"POST /v1/connect"}));  // no status refresh
}

TEST_F(ConnectionTest, RunnerFailureShowsToastAndReadsStatus) {
  startSignedIn();
  routes.json("POST /v1/connect", R"({"error":"连接失败"})", 500);
  const int before = mark();
  run(model->toggleConnect());
  EXPECT_EQ(model->toast(), QStringLiteral("连接失败"));
  EXPECT_EQ(since(before),
            (QStringList{"GET /v1/conflicts", "POST /v1/connect", "GET /v1/status"}));
  EXPECT_FALSE(model->busy());
}

TEST_F(ConnectionTest, RunnerAuthFailureEndsTheSignIn) {
  startSignedIn();
  // The kind "auth" sets this apart from an ordinary connect failure: the model goes to the auth
  // phase and shows no toast.
  routes.json("POST /v1/connect", R"({"error":"expired","kind":"auth"})", 401);
  run(model->toggleConnect());
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_FALSE(model->toast().has_value());
  EXPECT_FALSE(model->busy());
}

// One table row: the conflicts put in and the exact text expected. PrintTo lets gtest show a
// failing row by its label.
struct ConflictCase {
  const char* name;
  Conflicts conflicts;
  QString expected;
  friend void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }
};

// Has no model fixture, because conflictText is called on the class and depends only on its
// argument.
class ConflictTextTest : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(ConflictTextTest, ParagraphsFollowWhatWasReported) {
  EXPECT_EQ(AppModel::conflictText(GetParam().conflicts), GetParam().expected);
}

// The VPN sits in the desktop's own settings, which each platform names.
#ifdef Q_OS_MACOS
const QString kVpn = QStringLiteral(
    "系统设置中的 VPN「A」「B」已连接。两个 VPN "
    "同时开启会互相抢占网络，可能无法上网，建议先断开它。");
#else
const QString kVpn = QStringLiteral(
    "网络设置中的 VPN「A」「B」已连接。两个 VPN "
    "同时开启会互相抢占网络，可能无法上网，建议先断开它。");
#endif
// When programs are known, X and Y stand in the text and the adapter's own name, utun3, is left
// out. The next constant is the same sentence for when none are known.
const QString kTunApps = QStringLiteral(
    "检测到其他虚拟网卡：X、Y。它可能接管全部流量，导致无法连接或速度异常，建议先在对应软件中关闭"
    "。");
const QString kTunName = QStringLiteral(
    "检测到其他虚拟网卡：utun3。它可能接管全部流量，导致无法连接或速度异常，建议先在对应软件中关闭"
    "。");
const QString kProxy = QStringLiteral(
    "其他程序正在使用系统代理（127.0.0.1:7890）。连接后由本软件接管，断开后自动还给它。");
// Expected only in the row that reports a proxy, as the last paragraph after the proxy's own.
const QString kAdvice =
    QStringLiteral("如果其他软件开着「系统代理」自动设置，可能会把设置改回去，请在那边关闭。");

// Conflicts is filled in the order VPN names, adapters, programs, proxy. Programs given as {} and
// as an empty QStringList must yield the same text, naming the adapter. The last row fixes the
// order of the paragraphs and the blank line between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictTextTest,
    ::testing::Values(
        ConflictCase{"two vpn names", Conflicts{QStringList{"A", "B"}, {}, {}, {}}, kVpn},
        ConflictCase{"adapter with programs",
                     Conflicts{{}, QStringList{"utun3"}, QStringList{"X", "Y"}, {}}, kTunApps},
        ConflictCase{"adapter without programs", Conflicts{{}, QStringList{"utun3"}, {}, {}},
                     kTunName},
        ConflictCase{"adapter with empty programs",
                     Conflicts{{}, QStringList{"utun3"}, QStringList{}, {}}, kTunName},
        ConflictCase{"everything",
                     Conflicts{QStringList{"A", "B"}, QStringList{"utun3"}, QStringList{"X", "Y"},
                               QStringLiteral("127.0.0.1:7890")},
                     kVpn + "\n\n" + kTunApps + "\n\n" + kProxy + "\n\n" + kAdvice}));

// The name lists are joined the way the language lists names: English closes
// and reopens its quotes between two VPNs and separates programs with ", ".
TEST_F(ConnectionTest, ConflictDialogListsNamesWithTheLanguagesJoiners) {
  startSignedIn();
  routes.json("GET /v1/conflicts",
              R"({"vpn":["Work","Home"],"tun":["utun9"],"apps":["Tunnel A","Tunnel B"]})");
  // The vpn and programs texts are only the openings of their paragraphs and are compared with
  // startsWith.
  const struct {
    const char* language;
    const char* title;
    const char* label;
    const char* vpn;
    const char* programs;
  } cases[] = {
      {"en", "Other proxy apps detected", "Connect anyway",
       "The VPN “Work”, “Home” in your network settings is connected.",
       "Other virtual adapters are running: Tunnel A, Tunnel B."},
      {"ja", "他のプロキシアプリを検出しました", "このまま接続",
       "ネットワーク設定の VPN「Work」「Home」が接続中です。",
       "他の仮想アダプターが動作しています：Tunnel A、Tunnel B。"},
  };
  // Puts Chinese back from a destructor, so it also happens when an ASSERT leaves the test early.
  // Other tests here compare Chinese texts and would fail if the last language stayed on.
  struct BackToChinese {
    ~BackToChinese() { L::apply(QStringLiteral("zh")); }
  } backToChinese;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    L::apply(QString::fromUtf8(c.language));
    // Without this, the request kept from the round before would satisfy the assertion below even
    // if no new dialog was asked for.
    confirm.reset();
    run(model->toggleConnect());
    ASSERT_TRUE(confirm.has_value());
    EXPECT_EQ(confirm->title, QString::fromUtf8(c.title));
    EXPECT_EQ(confirm->confirmLabel, QString::fromUtf8(c.label));
    // A VPN and an adapter but no proxy make two paragraphs. The size check is an ASSERT because
    // indexing [1] needs both to exist.
    const QStringList paragraphs = confirm->message.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs[0].startsWith(QString::fromUtf8(c.vpn))) << paragraphs[0].toStdString();
    EXPECT_TRUE(paragraphs[1].startsWith(QString::fromUtf8(c.programs))) << paragraphs[1].toStdString();
  }
}

// --- Node and mode choice ------------------------------------------------------------

TEST_F(ConnectionTest, SameModeSwitchThatTheCoreDoesNeedsNoReconnect) {
  startSignedIn();
  connectedNow();
  // "switched": true means the running core took the new node itself, so the choice costs one
  // select request and no busy period.
  routes.json("POST /v1/select", R"({"switched":true})");
  busyRuns = 0;
  const int before = mark();
  run(model->applyChoice(QStringLiteral("b"), QStringLiteral("rule")));
  EXPECT_EQ(since(before), (QStringList{"POST /v1/select"}));
  EXPECT_EQ(busyRuns, 0);
  EXPECT_EQ(model->nodes().selected, QStringLiteral("b"));
}

TEST_F(ConnectionTest, SameNodeIsStillSentToTheCore) {
  startSignedIn();
  connectedNow();
  routes.json("POST /v1/select", R"({"switched":true})");
  // An empty node name with an unchanged mode, sent twice: the model does not drop the repeat, so
  // two selects are counted.
  run(model->applyChoice(QString(), QStringLiteral("rule")));
  run(model->applyChoice(QString(), QStringLiteral("rule")));
  EXPECT_EQ(count("POST /v1/select"), 2);
}

TEST_F(ConnectionTest, DeclinedSwitchReconnects) {
  startSignedIn();
  connectedNow();
  // An answer without the "switched" field counts as declined, and the model falls back to a full
  // connect that carries the new node.
  routes.json("POST /v1/select", "{}");
  const int before = mark();
  run(model->applyChoice(QStringLiteral("b"), QStringLiteral("rule")));
  EXPECT_EQ(since(before), (QStringList{"POST /v1/select", "POST /v1/connect"}));
  EXPECT_EQ(lastBody(QStringLiteral("POST /v1/connect")).value(QStringLiteral("node")).toString(),
            QStringLiteral("b"));
}

TEST_F(ConnectionTest, NewModeWhileConnectedReconnectsWithNodeAndMode) {
  startSignedIn();
  connectedNow();
  // A mode change while connected does not try the hot switch first: the list holds a connect and
  // no select.
  const int before = mark();
  run(model->applyChoice(QStringLiteral("a"), QStringLiteral("global")));
  EXPECT_EQ(since(before), (QStringList{"POST /v1/connect"}));
  const QJsonObject body = lastBody(QStringLiteral("POST /v1/connect"));
  EXPECT_EQ(body.value(QStringLiteral("node")).toString(), QStringLiteral("a"));
  EXPECT_EQ(body.value(QStringLiteral("mode")).toString(), QStringLiteral("global"));
}

// The reconnect roads carry the node and mode the user picked into a task
// that outlives the call that started it. Texts made at run time (not
// literals, whose data is never freed) let the address sanitizer see any
// copy that dies before the reconnect has sent them.
QString madeAtRunTime(const char* text, int number = -1) {
  // A number from 0 up becomes a suffix, so ("node", 1001) gives "node-1001"; the default of -1
  // adds nothing.
  QString made = QString::fromUtf8(QByteArray(text));
  if (number >= 0) made += QLatin1Char('-') + QString::number(number);
  return made;
}

TEST_F(ConnectionTest, ReconnectCarriesTheChosenNodeAndModeMadeAtRunTime) {
  const struct {
    const char* name;
    const char* mode;          // "rule" is the mode the core reports
    const char* selectAnswer;  // the hot switch's answer, for a same-mode choice
  } cases[] = {
      {"mode change", "global", nullptr},
      {"declined hot switch", "rule", "{\"switched\":false}"},
  };
  startSignedIn();
  connectedNow();
  // Starts between 1000 and 1999 depending on the process id, and is raised before each use. Every
  // round thus has its own node name, and a connect body left from the round before cannot match.
  int number = 1000 + static_cast<int>(QCoreApplication::applicationPid() % 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the model back to "rule", since the first round leaves it on "global". Otherwise the
    // second round would be a mode change too and never reach the declined hot switch.
    routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"}],"selected":"a","mode":"rule"})");
    advance(2000);
    ASSERT_EQ(model->mode(), QStringLiteral("rule"));
    if (c.selectAnswer) routes.json("POST /v1/select", c.selectAnswer);
    const QString node = madeAtRunTime("node", ++number);
    const QString mode = madeAtRunTime(c.mode);
    busyRuns = 0;
    const int before = mark();
    run(model->applyChoice(node, mode));
    const QStringList sent = since(before);
    // Counts connects instead of comparing the whole list, because the two rounds take different
    // roads to the reconnect.
    ASSERT_EQ(sent.count(QStringLiteral("POST /v1/connect")), 1) << sent.join(u' ').toStdString();
    const QJsonObject body = lastBody(QStringLiteral("POST /v1/connect"));
    EXPECT_EQ(body.value(QStringLiteral("node")).toString(), node);
    EXPECT_EQ(body.value(QStringLiteral("mode")).toString(), mode);
    EXPECT_EQ(busyRuns, 1);
    EXPECT_FALSE(model->busy());
    EXPECT_TRUE(model->connected());
  }
}

TEST_F(ConnectionTest, ChoiceWhileDisconnectedOnlyStoresThePreference) {
  startSignedIn();
  // The model takes over the list in this answer, which is seen by updated_at reading 7
  // afterwards.
  routes.json(
      "POST /v1/prefs",
      R"({"nodes":[{"tag":"a"},{"tag":"b"}],"selected":"b","mode":"global","updated_at":7})");
  const int before = mark();
  run(model->applyChoice(QStringLiteral("b"), QStringLiteral("global")));
  EXPECT_EQ(since(before), (QStringList{"POST /v1/prefs"}));
  EXPECT_EQ(model->nodes().updated_at, 7);
  EXPECT_EQ(busyRuns, 0);
}

TEST_F(ConnectionTest, ChoiceShowsAtOnceBeforeTheCoreAnswers) {
  startSignedIn();
  routes.json("POST /v1/prefs", R"({"error":"x"})", 500);
  // Spawned and not run to its end, so the two checks before settle() see what the model set
  // before any answer was handled. The 500 that follows must not roll the choice back.
  Tasks::spawn(model->applyChoice(QStringLiteral("b"), QStringLiteral("global")));
  EXPECT_EQ(model->nodes().selected, QStringLiteral("b"));
  EXPECT_EQ(model->mode(), QStringLiteral("global"));
  settle();
  EXPECT_EQ(model->nodes().selected, QStringLiteral("b"));  // failure is silent
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(ConnectionTest, ReconnectAfterSettingsOnlyWhenConnected) {
  startSignedIn();
  // The same call is made in both states: disconnected it sends no connect, connected it sends
  // exactly one.
  run(model->reconnectIfConnected());
  EXPECT_EQ(count("POST /v1/connect"), 0);
  connectedNow();
  run(model->reconnectIfConnected());
  EXPECT_EQ(count("POST /v1/connect"), 1);
}

}  // namespace
