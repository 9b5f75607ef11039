#pragma once

#include "base/L.h"
#include "model/AppModel.h"
#include "model/ModelFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace network_test {

inline QString u(const char* text) { return QString::fromUtf8(text); }

// A signed-in model on the stand-in core with an advanced-settings document,
// a rule listing and a node list; the texts are checked in the language they
// are written in.
class NetworkTest : public ModelTest {
 protected:
  NetworkTest() {
    // The standard defaults (the appearance) and the autostart entry go to
    // this test's folder.
    Defaults::setStandardPathForTesting(folder_.path() + QStringLiteral("/standard.ini"));
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (folder_.path() + QStringLiteral("/config")).toUtf8());
    defaults_->set(QStringLiteral("language"), QStringLiteral("zh"));
    L::apply(QStringLiteral("zh"));
    routes.json("GET /v1/nodes",
                R"({"nodes":[{"tag":"🇯🇵 Tokyo 01","type":"vless","region":"JP"},)"
                R"({"tag":"Singapore","type":"trojan","region":"SG"},)"
                R"({"tag":"Frankfurt","type":"hysteria2"}],"selected":"","mode":"rule"})");
    routes.json("GET /v1/advanced", R"({"settings":{"custom_rules":[],"chains":[]},"nodes":[]})");
    routes.json("GET /v1/rules", R"({"default":[],"builtin":false})");
    routes.json("POST /v1/advanced", "null");
  }

  ~NetworkTest() override {
    L::apply(QStringLiteral("zh"));
    Defaults::setStandardPathForTesting(QString());
    if (savedConfigHome_.isEmpty()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    }
  }

  void signIn() { startSignedIn(); }

  // Connects the tunnel as far as the model knows: the status says running.
  void connectTunnel() {
    routes.json("GET /v1/status", R"({"state":"running"})");
    advance(1000);
    ASSERT_TRUE(model->connected());
  }

  // Shows a page as the window would, and lets its first loads finish.
  template <class Page>
  std::unique_ptr<Page> showPage() {
    auto page = std::make_unique<Page>(*model);
    page->resize(760, 900);
    page->show();
    settle();
    return page;
  }

  // Builds the open dialog's view the way the dialog host does.
  template <class Dialog>
  std::unique_ptr<Dialog> openDialog() {
    if (!model->dialog() || !model->dialog()->view) {
      ADD_FAILURE() << "no dialog is open";
      return nullptr;
    }
    QWidget* view = model->dialog()->view();
    auto* dialog = qobject_cast<Dialog*>(view);
    if (!dialog) {
      ADD_FAILURE() << "the open dialog is another kind";
      delete view;
      return nullptr;
    }
    dialog->resize(int(model->dialogWidth()), 600);
    return std::unique_ptr<Dialog>(dialog);
  }

  // The JSON bodies of the requests to target, in order.
  QList<QJsonObject> bodies(const QString& request) const {
    QList<QJsonObject> found;
    for (const RecordedRequest& r : recorded()) {
      if (r.method + QLatin1Char(' ') + r.target == request) found.append(QJsonDocument::fromJson(r.body).object());
    }
    return found;
  }
  QJsonObject lastBody(const QString& request) const {
    const QList<QJsonObject> found = bodies(request);
    if (found.isEmpty()) {
      ADD_FAILURE() << "no request " << request.toStdString();
      return {};
    }
    return found.last();
  }

  QByteArray savedConfigHome_;

  // The entry of a menu with that text (translated as shown).
  static QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
  }
};

}  // namespace network_test
