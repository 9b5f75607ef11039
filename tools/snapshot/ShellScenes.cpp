// Scenes of the shell: the main window in each phase, the about dialog and
// the update dialog. The main window reads everything from a model that has
// talked to a core, so each scene gets a model of its own over a scripted
// stand-in core with the answers that phase needs; it lives as long as the
// scene's widget.
#include "Scene.h"
#include "SceneSupport.h"

#include "core/AdvancedModels.h"
#include "core/CoreClient.h"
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

constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 660;

// Gives up after a while rather than hang the tool.
void settle() { waitForCoreIdle(10000); }

const char* const kNodes =
    R"({"nodes":[{"tag":"🇯🇵 Tokyo 01","type":"vless","region":"JP"},)"
    R"({"tag":"Singapore","type":"trojan","region":"SG"},)"
    R"({"tag":"Frankfurt","type":"hysteria2","region":"DE"}],"selected":"Singapore","mode":"rule",)"
    R"("latency":{"🇯🇵 Tokyo 01":85,"Singapore":142})";

// A model over a stand-in core on a clock of its own. Owned by the scene's
// widget, so it goes away with it (after the views that read it).
class World : public QObject {
 public:
  World() {
    link_ = folder_.path() + QStringLiteral("/core.sock");
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    set("GET /v1/hello", R"({"logged_in":true,"app_name":"Yarvo","version":"1.9.0","slogan":"Fast and simple"})");
    set("GET /v1/info", R"({"version_name":"2.1.0","version_code":214,)"
                        R"("website":"https://example.com","terms_url":"https://example.com/tos"})");
    set("GET /v1/status", R"({"state":"stopped"})");
    set("GET /v1/traffic", R"({"up":0,"down":0})");
    set("GET /v1/nodes", QByteArray(kNodes) + "}");
    set("GET /v1/account?cached=1", "null");
    set("GET /v1/account", R"({"email":"u@example.com","state":"ok","plan_name":"Pro 月付",)"
                           R"("expired_at":1893456000,"reset_day":12,"used":16106127360,"total":107374182400})");
    set("POST /v1/latency", "null");
    set("GET /v1/update?refresh=1", R"({"available":false})");
    set("GET /v1/update", R"({"available":false})");
    set("GET /v1/conflicts", "{}");
    core_.setHandler([this](const RecordedRequest& request) {
      std::lock_guard lock(mutex_);
      const auto found = routes_.constFind(request.method + QLatin1Char(' ') + request.target);
      if (found == routes_.constEnd()) {
        return ScriptedReply::json(R"({"error":{"message":"not found","kind":"not_found"}})", 404);
      }
      return ScriptedReply::json(*found);
    });
    clock_.setSettle(settle);
    AppModel::Environment environment;
    environment.clock = &clock_;
    environment.defaults = defaults_.get();
    environment.socketPaths = QStringList{link_};
    model_ = std::make_unique<AppModel>(QStringLiteral("snapshot"), environment);
  }

  ~World() override {
    settle();
    model_.reset();
    settle();
  }

  void set(const char* request, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    routes_.insert(QString::fromUtf8(request), body);
  }

  void coreUp() { QFile::link(core_.socketPath(), link_); }

  void run(QCoro::Task<> task) {
    Tasks::spawn(std::move(task));
    settle();
  }

  void advance(qint64 ms) {
    clock_.advance(ms);
    settle();
  }

  // Goes through the start-up handshake to the main window and lets the
  // first silent latency watch end.
  void signIn() {
    coreUp();
    run(model_->start());
    advance(400);
  }

  AppModel& model() { return *model_; }

 private:
  QTemporaryDir folder_;
  QString link_;
  std::unique_ptr<Defaults> defaults_;
  VirtualClock clock_;
  StandInCore core_;
  std::mutex mutex_;
  QMap<QString, QByteArray> routes_;
  std::unique_ptr<AppModel> model_;
};

// The main window content over a world, at the window's size.
QWidget* window(std::unique_ptr<World> world) {
  auto* root = new RootView(world->model());
  root->setFixedSize(kWindowWidth, kWindowHeight);
  world.release()->setParent(root);
  return sized(root, kWindowWidth);
}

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
