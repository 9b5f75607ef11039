#pragma once

// A model over a scripted stand-in core on a clock of its own, for the scenes
// that show what a signed-in model shows. Owned by the scene's widget, so it
// goes away with it (after the views that read it).
#include "core/CoreClient.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Tasks.h"
#include "harness/CoreIdle.h"
#include "harness/StandInCore.h"
#include "shell/RootView.h"
#include "SceneSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QVBoxLayout>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <utility>

namespace SceneWorldData {

// Gives up after a while rather than hang the tool. Views that were
// replaced go away as well, so that a scene finds only the shown ones.
inline void settle() {
  waitForCoreIdle(10000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline const char* const kNodes =
    R"({"nodes":[{"tag":"🇯🇵 Tokyo 01","type":"vless","region":"JP"},)"
    R"({"tag":"Singapore","type":"trojan","region":"SG"},)"
    R"({"tag":"Frankfurt","type":"hysteria2","region":"DE"}],"selected":"Singapore","mode":"rule",)"
    R"("latency":{"🇯🇵 Tokyo 01":85,"Singapore":142})";

}  // namespace SceneWorldData

class SceneWorld : public QObject {
 public:
  SceneWorld() {
    link_ = folder_.path() + QStringLiteral("/core.sock");
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    set("GET /v1/hello", R"({"logged_in":true,"app_name":"Yarvo","version":"1.9.0","slogan":"Fast and simple"})");
    set("GET /v1/info", R"({"version_name":"2.1.0","version_code":214,)"
                        R"("website":"https://example.com","terms_url":"https://example.com/tos"})");
    set("GET /v1/status", R"({"state":"stopped"})");
    set("GET /v1/traffic", R"({"up":0,"down":0})");
    set("GET /v1/nodes", QByteArray(SceneWorldData::kNodes) + "}");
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
      return ScriptedReply::json(found->first, found->second);
    });
    clock_.setSettle(SceneWorldData::settle);
    AppModel::Environment environment;
    environment.clock = &clock_;
    environment.defaults = defaults_.get();
    environment.socketPaths = QStringList{link_};
    model_ = std::make_unique<AppModel>(QStringLiteral("snapshot"), environment);
  }

  ~SceneWorld() override {
    SceneWorldData::settle();
    model_.reset();
    SceneWorldData::settle();
  }

  // The answer to "METHOD /path": the body with its status (an error
  // object for a refusal).
  void set(const char* request, const QByteArray& body, int status = 200) {
    std::lock_guard lock(mutex_);
    routes_.insert(QString::fromUtf8(request), {body, status});
  }

  void coreUp() { QFile::link(core_.socketPath(), link_); }

  void run(QCoro::Task<> task) {
    Tasks::spawn(std::move(task));
    SceneWorldData::settle();
  }

  void advance(qint64 ms) {
    clock_.advance(ms);
    SceneWorldData::settle();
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
  QMap<QString, std::pair<QByteArray, int>> routes_;
  std::unique_ptr<AppModel> model_;
};


namespace SceneWorldData {

constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 660;
// The narrowest window the program allows.
constexpr QSize kNarrowest(760, 560);

// The main window content over a world, at the window's size. The world is
// the last child of a frame around the window, so that the views (whose
// tasks may still sleep on the world's clock) go before the model they
// read: as a child of the root view itself it could be overtaken by the
// dialog host, which raises itself to the end of its siblings.
inline QWidget* window(std::unique_ptr<SceneWorld> world, QSize size = QSize(kWindowWidth, kWindowHeight)) {
  auto* frame = new QWidget;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* root = new RootView(world->model());
  root->setFixedSize(size);
  layout->addWidget(root);
  world.release()->setParent(frame);
  return SceneSupport::sized(frame, size.width());
}

// The open dialog on its own, at its width, as the dialog slot holds it now.
inline QWidget* dialog(std::unique_ptr<SceneWorld> world) {
  AppModel& m = world->model();
  if (!m.dialog()) return nullptr;
  const int width = int(m.dialogWidth());
  QWidget* surface = SceneSupport::dialog(m.dialog()->view(), width);
  world.release()->setParent(surface);
  settle();
  return surface;
}

}  // namespace SceneWorldData
