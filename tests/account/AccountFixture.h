/*
 * Runs a real AppModel against a scripted core, with time that a test moves by hand. The model's
 * requests reach core_, which answers them from routes and records them. A test therefore sets its
 * routes first, acts, lets settle() finish the pending work, and then looks at the model or at the
 * recorded requests.
 */
#pragma once

#include "core/CoreClient.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Tasks.h"
#include "harness/CoreRoutes.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace account_test {

// A model in the sign-in phase on a virtual clock, a temporary defaults file
// and a stand-in core.
class AccountTest : public ::testing::Test {
 protected:
  AccountTest() {
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    // Routes are looked up per request, so a route changed in mid-test counts from the next
    // request on.
    core_.setHandler([this](const RecordedRequest& request) { return routes.answer(request); });
    routes.restingCore(R"({"logged_in":false,"app_name":"Yarvo Cloud"})",
                       R"({"nodes":[{"tag":"a"}],"selected":"","mode":"rule"})");
    routes.json("POST /v1/login", "{}");
    routes.json("POST /v1/register", "{}");
    routes.json("POST /v1/email-code", "{}");
    routes.json("POST /v1/password/reset", "{}");
    routes.json("POST /v1/password/change", "{}");
    routes.json("GET /v1/guest-config", "{}");
    clock.setSettle(settle);
    AppModel::Environment environment;
    // The model gets raw pointers to the clock and the defaults, so both are declared before it
    // and outlive it.
    environment.clock = &clock;
    environment.defaults = defaults_.get();
    environment.socketPaths = QStringList{core_.socketPath()};
    model = std::make_unique<AppModel>(QStringLiteral("test"), environment);
  }

  // Settles once so that running tasks end while the model exists, and again for what its
  // destruction leaves queued.
  ~AccountTest() override {
    settle();
    model.reset();
    settle();
  }

  // Greets the core, which reports nobody signed in.
  void startSignedOut() {
    Tasks::spawn(model->start());
    settle();
    ASSERT_EQ(model->phase(), AppModel::Phase::auth);
  }

  void advance(qint64 ms) {
    clock.advance(ms);
    // Tasks woken by the clock have run by the time the test looks.
    settle();
  }

  QList<RecordedRequest> requestsTo(const QString& target) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : core_.requests()) {
      if (request.target == target) found.append(request);
    }
    return found;
  }
  // The JSON body of the only request to target.
  QJsonObject bodyOf(const QString& target) const {
    const QList<RecordedRequest> found = requestsTo(target);
    // ASSERT macros need a void function, so this records a failure and returns an empty object.
    if (found.size() != 1) {
      ADD_FAILURE() << found.size() << " requests to " << target.toStdString();
      return {};
    }
    return QJsonDocument::fromJson(found.first().body).object();
  }

  Defaults& defaults() { return *defaults_; }

  QTemporaryDir folder_;
  std::unique_ptr<Defaults> defaults_;
  VirtualClock clock;
  Routes routes;
  StandInCore core_;
  std::unique_ptr<AppModel> model;
};

}  // namespace account_test
