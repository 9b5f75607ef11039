#pragma once

#include "core/CoreClient.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "harness/BeforeResume.h"
#include "harness/CoreRoutes.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// How a sign-in ends while work of it is under way: the user signs out, a
// request of the same sign-in finds it expired, or the user signs out and at
// once in again.
enum class SignInEnding { signOut, expired, newSignIn };

inline void PrintTo(SignInEnding ending, std::ostream* out) {
  *out << (ending == SignInEnding::signOut ? "signOut"
           : ending == SignInEnding::expired ? "expired"
                                              : "newSignIn");
}

// A model on a virtual clock, a temporary defaults file and a stand-in core
// that can be switched off (unreachable) and on again.
class ModelTest : public ::testing::Test {
 protected:
  ModelTest() {
    linkPath_ = folder_.path() + QStringLiteral("/core.sock");
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    core_.setHandler([this](const RecordedRequest& request) { return routes.answer(request); });
    routes.restingCore(R"({"logged_in":false})",
                       R"({"nodes":[{"tag":"a"},{"tag":"b"}],"selected":"","mode":"rule"})");
    routes.json("GET /v1/conflicts", "{}");
    routes.json("POST /v1/connect", R"({"state":"running"})");
    routes.json("POST /v1/disconnect", R"({"state":"stopped"})");
    routes.json("POST /v1/logout", "null");
    coreUp();
    clock.setSettle([this] { settleAroundHeld(); });
    AppModel::Environment environment;
    environment.clock = &clock;
    environment.defaults = defaults_.get();
    environment.socketPaths = QStringList{linkPath_};
    model = std::make_unique<AppModel>(QStringLiteral("test"), environment);
  }

  ~ModelTest() override {
    core_.releaseHeld();
    settle();
    model.reset();
    settle();
  }

  // At rest but for the requests the stand-in holds open on purpose (a
  // silent core, an answer held back): their workers stay busy.
  void settleAroundHeld() {
    if (!waitForCoreIdle(15000, [this] { return core_.heldConnections(); }))
      ADD_FAILURE() << "the model did not come to rest";
  }
  // Holds the next request's answer until core_.releaseHeld().
  void holdNext(ScriptedReply reply) {
    reply.hold = true;
    core_.script(std::move(reply));
  }
  // Waits until the held answer's request has arrived.
  void awaitHeld() {
    QElapsedTimer waited;
    waited.start();
    while (core_.heldConnections() == 0 && waited.elapsed() < 5000)
      QCoreApplication::processEvents();
    ASSERT_EQ(core_.heldConnections(), 1);
  }
  // Once the held answer's request has arrived, the user signs out and in
  // again (and does inNewSignIn there); then the held answer goes out, late,
  // into the new sign-in.
  void answerLateIntoANewSignIn(const std::function<void()>& inNewSignIn = {}) {
    ASSERT_NO_FATAL_FAILURE(awaitHeld());
    run(model->logout());
    run(model->showMain());
    ASSERT_EQ(model->phase(), AppModel::Phase::main);
    if (inNewSignIn) inNewSignIn();
    core_.releaseHeld();
    // Every worker idle: the held answer has come and all it started is done.
    settle();
  }

  // Ends the sign-in the way given, taking in nothing but the workers' hand-backs:
  // called from a BeforeResume action, it all happens between two of them.
  void endSignIn(SignInEnding ending) {
    const quint64 before = model->signInGeneration();
    if (ending == SignInEnding::expired) {
      routes.error("GET /v1/account", QStringLiteral("登录已失效"), QStringLiteral("auth"), 401);
      EXPECT_TRUE(finishOnHandBacks(model->reloadAccount()));
      routes.json("GET /v1/account", R"({"email":"u@example.com","state":"ok"})");
    } else {
      EXPECT_TRUE(finishOnHandBacks(model->logout()));
    }
    if (ending == SignInEnding::newSignIn) EXPECT_TRUE(finishOnHandBacks(model->showMain()));
    EXPECT_NE(model->signInGeneration(), before);
    EXPECT_EQ(model->phase(),
              ending == SignInEnding::newSignIn ? AppModel::Phase::main : AppModel::Phase::auth);
  }

  void coreUp() { QFile::link(core_.socketPath(), linkPath_); }
  void coreDown() { QFile::remove(linkPath_); }

  // Starts a task of the model and lets it run as far as real work takes it.
  void run(QCoro::Task<> task) {
    Tasks::spawn(std::move(task));
    settleAroundHeld();
  }
  template <class T>
  void run(QCoro::Task<T> task) {
    Tasks::spawn(std::move(task));
    settleAroundHeld();
  }

  void advance(qint64 ms) {
    clock.advance(ms);
    settleAroundHeld();
  }

  // "METHOD /target" of every request so far.
  QStringList requests() const {
    QStringList list;
    for (const RecordedRequest& request : core_.requests()) {
      list << request.method + QLatin1Char(' ') + request.target;
    }
    return list;
  }
  int count(const QString& request) const { return static_cast<int>(requests().count(request)); }
  // Requests since the mark.
  int mark() const { return static_cast<int>(requests().size()); }
  QStringList since(int mark) const { return requests().mid(mark); }
  QList<RecordedRequest> recorded() const { return core_.requests(); }

  // Signs in as the start-up handshake does and lets the first latency
  // watch end.
  void startSignedIn() {
    routes.json("GET /v1/hello", R"({"logged_in":true})");
    run(model->start());
    ASSERT_EQ(model->phase(), AppModel::Phase::main);
    advance(400);
  }

  Defaults& defaults() { return *defaults_; }

  QTemporaryDir folder_;
  QString linkPath_;
  std::unique_ptr<Defaults> defaults_;
  VirtualClock clock;
  Routes routes;
  StandInCore core_;
  std::unique_ptr<AppModel> model;
};
