/*
 * Builds the program over a core that answers from a table of routes, with its settings in a
 * temporary folder. The constructor fills the table and builds the program but does not launch it,
 * so a test can replace answers before calling launch or launchShown. What the program asked is
 * read back from the requests the core recorded.
 */
#pragma once

#include "app/Program.h"
#include "harness/CoreIdle.h"
#include "harness/CoreRoutes.h"
#include "harness/ProgramOnStandIn.h"
#include "harness/StandInCore.h"
#include "model/Clock.h"
#include "model/Defaults.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

// The program as main() builds it, on the stand-in core and a virtual clock.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    defaults_->set(QStringLiteral("language"), QStringLiteral("zh"));
    Defaults::setStandardPathForTesting(folder_.path() + QStringLiteral("/standard.ini"));
    core_.setHandler([this](const RecordedRequest& request) { return routes.answer(request); });
    routes.restingCore(R"({"logged_in":true,"app_name":"Yarvo"})",
                       R"({"nodes":[{"tag":"a"}],"selected":"","mode":"rule"})");
    routes.json("GET /v1/conflicts", "{}");
    routes.json("POST /v1/connect", R"({"state":"running"})");
    clock.setSettle(settle);

    program_ = std::make_unique<Program>(
        programOnStandIn(clock, *defaults_, core_.socketPath(), QStringLiteral("test")));
  }

  ~ProgramTest() override {
    // The program goes first, while the clock, the routes and the core it uses still exist;
    // settling then lets the work it ended run out.
    program_.reset();
    settle();
    Defaults::setStandardPathForTesting(QString());
  }

  void launch() {
    program_->delegate().applicationDidFinishLaunching();
    settle();
    // When this fails it leaves launch only, and the calling test goes on.
    ASSERT_EQ(program_->model().phase(), AppModel::Phase::main);
  }

  // Launches the program and shows its window, active; none when it has no
  // window or the window never became active.
  QWidget* launchShown() {
    launch();
    QWidget* window = program_->delegate().window();
    if (!window) return nullptr;
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
  }

  // The request is compared whole, query included: "GET /v1/orders" does not count "GET
  // /v1/orders?cached=1".
  int count(const QString& request) const {
    int n = 0;
    for (const RecordedRequest& r : core_.requests()) {
      if (r.method + QLatin1Char(' ') + r.target == request) ++n;
    }
    return n;
  }

  QTemporaryDir folder_;
  std::unique_ptr<Defaults> defaults_;
  VirtualClock clock;
  Routes routes;
  StandInCore core_;
  std::unique_ptr<Program> program_;
};
