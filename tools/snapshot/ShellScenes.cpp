// Scenes of the shell: the main window in each phase, the about dialog and
// the update dialog. The main window reads everything from a model that has
// talked to a core, so each scene gets a model of its own over a scripted
// stand-in core with the answers that phase needs; it lives as long as the
// scene's widget.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "core/CoreClient.h"
#include "core/UpdateModels.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Tasks.h"
#include "shell/AboutDialog.h"
#include "shell/RootView.h"
#include "shell/UpdateDialog.h"
#include "harness/CoreIdle.h"
#include "harness/StandInCore.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

using SceneSupport::sized;

namespace {

using SceneWorldData::kNodes;
using World = SceneWorld;
using SceneWorldData::window;

SceneRegistration starting{QStringLiteral("shell-starting"), [] {
  // Not started yet: the splash.
  return window(std::make_unique<World>());
}};

SceneRegistration unreachable{QStringLiteral("shell-unreachable"), [] {
  // No core behind the socket: start-up gives up and says so.
  auto world = std::make_unique<World>();
  world->run(world->model().start());
  for (int i = 0; i < 20 && world->model().phase().kind != AppModel::Phase::unreachable; ++i) world->advance(1000);
  return window(std::move(world));
}};

SceneRegistration disconnected{QStringLiteral("shell-main-disconnected"), [] {
  auto world = std::make_unique<World>();
  world->signIn();
  return window(std::move(world));
}};

SceneRegistration connected{QStringLiteral("shell-main-connected"), [] {
  auto world = std::make_unique<World>();
  world->signIn();
  world->set("GET /v1/status", R"({"state":"running"})");
  world->set("GET /v1/traffic", R"({"up":1000000,"down":5000000})");
  world->advance(1000);
  world->set("GET /v1/traffic", R"({"up":1300000,"down":6800000})");
  world->advance(1000);
  return window(std::move(world));
}};

SceneRegistration testing{QStringLiteral("shell-main-testing-latency"), [] {
  auto world = std::make_unique<World>();
  world->set("GET /v1/nodes", QByteArray(kNodes) + R"(,"testing":true})");
  world->signIn();
  return window(std::move(world));
}};

SceneRegistration emptyNodes{QStringLiteral("shell-main-no-nodes"), [] {
  auto world = std::make_unique<World>();
  world->set("GET /v1/nodes", R"({"nodes":[],"selected":"","mode":"rule"})");
  world->signIn();
  return window(std::move(world));
}};

SceneRegistration about{QStringLiteral("shell-about-dialog"), [] {
  auto world = std::make_unique<World>();
  world->signIn();
  AppModel& m = world->model();
  m.showDialog(AboutDialog::factory(m), 440, false);
  QWidget* content = m.dialog()->view();
  world.release()->setParent(content);
  return SceneSupport::dialog(content, 440);
}};

SceneRegistration update{QStringLiteral("shell-update-dialog"), [] {
  auto world = std::make_unique<World>();
  world->signIn();
  UpdateInfo info;
  info.available = true;
  info.version_name = QStringLiteral("2.2.0");
  info.current_name = QStringLiteral("2.1.0");
  info.note = QStringLiteral("Faster start.\nFixes.");
  info.state = QStringLiteral("downloading");
  info.done = 5 * 1048576;
  info.total = 10 * 1048576;
  // The whole window, so the dialog shows over the content as it does in use.
  UpdateDialog::present(world->model(), info);
  return window(std::move(world));
}};

}  // namespace
