#include "ModelFixture.h"

#include "model/AdvancedStore.h"
#include "harness/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Phase = AppModel::Phase;

class AdvancedStoreTest : public ModelTest {
 protected:
  void SetUp() override {
    routes.json("GET /v1/advanced",
                R"({"settings":{"lan_port":7000,"future_key":{"x":1}},"nodes":["a"]})");
    routes.json("GET /v1/rules", R"({"custom":[],"builtin":true})");
    routes.json("POST /v1/advanced", "null");
  }

  ScriptedReply slow(const QByteArray& body, int status = 200) {
    ScriptedReply reply = ScriptedReply::json(body, status);
    reply.delay = std::chrono::milliseconds(200);
    return reply;
  }

  void waitForRequest(const QString& request) {
    QElapsedTimer waited;
    waited.start();
    while (count(request) == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents();
    ASSERT_GT(count(request), 0);
  }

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
  EXPECT_FALSE(store.rules().has_value());
  run(store.load(*model, true));
  ASSERT_TRUE(store.rules().has_value());
  EXPECT_EQ(store.rules()->builtin, true);
  EXPECT_FALSE(store.loading());
}

TEST_F(AdvancedStoreTest, SecondLoadWhileOneRunsSendsNothing) {
  routes.set("GET /v1/advanced", slow(R"({"settings":{}})"));
  Tasks::spawn(store.load(*model, false));
  Tasks::spawn(store.load(*model, false));
  settle();
  EXPECT_EQ(count("GET /v1/advanced"), 1);
  EXPECT_TRUE(store.state().has_value());
}

TEST_F(AdvancedStoreTest, LoadWhileSavingSendsNothing) {
  routes.set("POST /v1/advanced", slow("null"));
  Tasks::spawn(store.save(*model, edited(1)));
  run(store.load(*model, true));
  EXPECT_EQ(count("GET /v1/advanced"), 0);
  EXPECT_EQ(count("GET /v1/rules"), 0);
}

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

TEST_F(AdvancedStoreTest, SaveWithoutStateSendsTheDocumentAndLeavesStateEmpty) {
  const auto outcome = awaitTask(store.save(*model, edited(8080)));
  EXPECT_TRUE(outcome.ok());
  EXPECT_FALSE(store.state().has_value());
  const QJsonObject body = QJsonDocument::fromJson(core_.lastRequest().body).object();
  EXPECT_EQ(body.value(QStringLiteral("lan_port")).toInt(), 8080);
  EXPECT_TRUE(body.contains(QStringLiteral("custom_rules")));
}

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

TEST_F(AdvancedStoreTest, AuthFailureOfTheDocumentEndsTheSignInWithoutRules) {
  startSignedIn();
  routes.json("GET /v1/advanced", R"({"error":"x","kind":"auth"})", 401);
  run(store.load(*model, true));
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_EQ(count("GET /v1/rules"), 0);
  EXPECT_FALSE(store.loading());
}

TEST_F(AdvancedStoreTest, RulesFailureShowsAToastAndKeepsTheDocument) {
  routes.json("GET /v1/rules", R"({"error":"规则读取失败"})", 500);
  run(store.load(*model, true));
  EXPECT_EQ(model->toast(), QStringLiteral("规则读取失败"));
  EXPECT_TRUE(store.state().has_value());
  EXPECT_FALSE(store.rules().has_value());
}

TEST_F(AdvancedStoreTest, SaveReconnectsOnlyAConnectedTunnel) {
  startSignedIn();
  awaitTask(store.save(*model, edited(1)));
  settle();
  EXPECT_EQ(count("POST /v1/connect"), 0);
  routes.json("GET /v1/status", R"({"state":"running"})");
  advance(1000);
  const int before = mark();
  awaitTask(store.save(*model, edited(2)));
  settle();
  EXPECT_EQ(since(before), (QStringList{"POST /v1/advanced", "POST /v1/connect"}));
}

TEST_F(AdvancedStoreTest, StoreGoneDuringALoadIsLeftAlone) {
  auto* doomed = new AdvancedStore();
  routes.set("GET /v1/advanced", slow(R"({"settings":{}})"));
  Tasks::spawn(doomed->load(*model, true));
  delete doomed;
  settle();
  EXPECT_EQ(count("GET /v1/rules"), 0);
}

TEST(AdvancedTargetTest, TargetTexts) {
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("direct")), QStringLiteral("直连"));
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("block")), QStringLiteral("拒绝访问"));
  EXPECT_EQ(AdvancedStore::targetText(QStringLiteral("proxy")), QStringLiteral("代理"));
  EXPECT_EQ(AdvancedStore::targetText(std::nullopt), QStringLiteral("代理"));
}

}  // namespace
