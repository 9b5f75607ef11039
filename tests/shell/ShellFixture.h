#pragma once

#include "base/L.h"
#include "model/ModelFixture.h"
#include "shell/AppDelegate.h"
#include "shell/UpdateDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>

#include <functional>
#include <memory>

// The item of a menu that serves the delegate as kind (with data, when given).
inline QAction* byKind(QMenu* menu, const QString& kind, const QString& data = QString()) {
  for (QAction* action : menu->actions()) {
    if (action->property("yarvoKind").toString() == kind &&
        (data.isEmpty() || action->data().toString() == data)) {
      return action;
    }
  }
  return nullptr;
}

// The tray menu's node submenu as it is about to show, when it fills.
inline QMenu* openedNodeMenu(QMenu* tray) {
  QAction* item = byKind(tray, QStringLiteral("nodes"));
  if (!item || !item->menu()) return nullptr;
  emit item->menu()->aboutToShow();
  return item->menu();
}

// A model on the stand-in core, signed in with three nodes, plus helpers to
// build views and a delegate over the same core.
class ShellTest : public ModelTest {
 protected:
  ShellTest() {
    Defaults::setStandardPathForTesting(folder_.path() + QStringLiteral("/standard.ini"));
    // The texts are checked in the language they are written in.
    defaults_->set(QStringLiteral("language"), QStringLiteral("zh"));
    L::apply(QStringLiteral("zh"));
    routes.json("GET /v1/nodes",
                R"({"nodes":[{"tag":"🇯🇵 Tokyo 01","type":"vless","region":"JP"},)"
                R"({"tag":"Singapore","type":"trojan","region":"SG"},)"
                R"({"tag":"Frankfurt","type":"hysteria2"}],"selected":"","mode":"rule",)"
                R"("latency":{"🇯🇵 Tokyo 01":85,"Singapore":0}})");
    routes.json("GET /v1/account",
                R"({"email":"u@example.com","state":"ok","plan_name":"<b>Pro</b> 月付",)"
                R"("expired_at":1893456000,"reset_day":12,"used":16106127360,"total":107374182400})");
    routes.json("GET /v1/info", R"({"version_name":"2.1.0","version_code":214,)"
                                R"("website":"https://example.com","terms_url":"https://example.com/tos"})");
    routes.json("GET /v1/hello", R"({"logged_in":true,"app_name":"Yarvo","version":"1.9.0",)"
                                 R"("slogan":"Fast and simple"})");
  }

  ~ShellTest() override {
    delegate_.reset();
    settle();
    delegateModel_.reset();
    settle();
    Defaults::setStandardPathForTesting(QString());
  }

  // Signs in as the start-up handshake does, with the provider's name and slogan.
  void signIn() {
    run(model->start());
    ASSERT_EQ(model->phase(), AppModel::Phase::main);
    advance(400);
  }

  // A delegate with a model of its own over the same core and clock, with or
  // without a tray host.
  AppDelegate& delegate(bool tray = true) {
    AppModel::Environment environment;
    environment.clock = &clock;
    environment.defaults = defaults_.get();
    environment.socketPaths = QStringList{linkPath_};
    delegateModel_ = std::make_unique<AppModel>(QStringLiteral("test"), environment);
    // The shell's own slot, as the composition root fills it.
    UpdateDialog::install(*delegateModel_);
    AppDelegate::Options options;
    options.trayAvailable = tray;
    options.exit = [this] { ++exits; };
    delegate_ = std::make_unique<AppDelegate>(*delegateModel_, options);
    delegate_->applicationDidFinishLaunching();
    settle();
    return *delegate_;
  }

  // Lets the model and the views run until done() holds, five seconds at most.
  static void settleUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) settle();
  }

  // Clicks a button in the middle.
  static void click(QAbstractButton* button) { button->click(); }

  std::unique_ptr<AppModel> delegateModel_;
  std::unique_ptr<AppDelegate> delegate_;
  int exits = 0;
};
