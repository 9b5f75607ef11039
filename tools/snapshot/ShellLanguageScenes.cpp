// Scenes for reading the shell's texts in every language: the menus as the
// user opens them, the conflict dialog with every kind of conflict and two
// names in each list, and the update dialog in the states whose texts are the
// longest (a forced update ready to install, then installing).
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "model/Tasks.h"
#include "shell/AppDelegate.h"
#include "shell/UpdateDialog.h"
#include "ui/dialogs/ShopConfirmDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace {

class MenusScene : public QWidget {
 public:
  MenusScene() : world_(std::make_unique<SceneWorld>()) {
    world_->signIn();
    AppDelegate::Options options;
    options.trayAvailable = false;
    delegate_ = std::make_unique<AppDelegate>(world_->model(), options);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* tray = new QHBoxLayout;
    tray->setSpacing(16);
    // The tray menu before and after connecting, and the node submenu.
    QMenu disconnected;
    delegate_->menuNeedsUpdate(&disconnected);
    addPicture(tray, disconnected.grab());
    world_->set("GET /v1/status", R"({"state":"running"})");
    world_->set("GET /v1/traffic", R"({"up":1000000,"down":5000000})");
    world_->advance(1000);
    world_->set("GET /v1/traffic", R"({"up":1300000,"down":6800000})");
    world_->advance(1000);
    QMenu connected;
    delegate_->menuNeedsUpdate(&connected);
    addPicture(tray, connected.grab());
    // The node submenu as it opens: filled, on the chosen node.
    for (QAction* action : connected.actions()) {
      QMenu* nodes = action->menu();
      if (!nodes) continue;
      nodes->popup(QPoint(0, 0));
      QApplication::processEvents();
      addPicture(tray, nodes->grab());
      nodes->hide();
    }
    tray->addStretch(1);
    column->addLayout(tray);

    delegate_->showWindow();
    delegate_->buildMainMenu();
    delegate_->validateMenus();
    QMenuBar* bar = delegate_->window()->menuBar();
    addPicture(column, bar->grab());
    auto* menus = new QHBoxLayout;
    menus->setSpacing(16);
    for (QAction* top : bar->actions()) {
      if (QMenu* menu = top->menu()) addPicture(menus, menu->grab());
    }
    menus->addStretch(1);
    column->addLayout(menus);
    delegate_->window()->hide();
  }

  ~MenusScene() override {
    delegate_.reset();
    world_.reset();
  }

 private:
  void addPicture(QBoxLayout* layout, const QPixmap& picture) {
    auto* label = new QLabel(this);
    label->setPixmap(picture);
    layout->addWidget(label, 0, Qt::AlignTop | Qt::AlignLeft);
  }

  std::unique_ptr<SceneWorld> world_;
  std::unique_ptr<AppDelegate> delegate_;
};

SceneRegistration menus{QStringLiteral("shell-menus"), [] {
  return SceneSupport::sized(new MenusScene, 980);
}};

SceneRegistration conflict{QStringLiteral("shell-conflict-dialog"), [] {
  auto world = std::make_unique<SceneWorld>();
  world->set("GET /v1/conflicts", R"({"vpn":["Work","Home"],"tun":["utun9"],)"
                                  R"("apps":["Tunnel A","Tunnel B"],"proxy":"127.0.0.1:7890"})");
  world->signIn();
  AppModel& m = world->model();
  ShopConfirmDialog::install(m);
  world->run(m.toggleConnect());
  QWidget* content = m.dialog()->view();
  world.release()->setParent(content);
  return SceneSupport::dialog(content, 460);
}};

// A forced update whose download is verified, with a note; installing when asked.
QWidget* forcedUpdate(bool installing) {
  auto world = std::make_unique<SceneWorld>();
  world->signIn();
  world->set("POST /v1/update/install", "null");
  UpdateInfo info;
  info.available = true;
  info.force = true;
  info.version_name = QStringLiteral("2.2.0");
  info.current_name = QStringLiteral("2.1.0");
  info.note = QStringLiteral("Faster start.\nFixes.");
  info.state = QStringLiteral("ready");
  info.sha256_checked = true;
  AppModel& m = world->model();
  m.showDialog(UpdateDialog::factory(m, info), 460, true);
  auto* dialog = qobject_cast<UpdateDialog*>(m.dialog()->view());
  if (installing) world->run(dialog->primary());
  world.release()->setParent(dialog);
  return SceneSupport::dialog(dialog, 460);
}

SceneRegistration forcedReady{QStringLiteral("shell-update-dialog-forced"), [] { return forcedUpdate(false); }};
SceneRegistration forcedInstalling{QStringLiteral("shell-update-dialog-installing"),
                                   [] { return forcedUpdate(true); }};

}  // namespace
