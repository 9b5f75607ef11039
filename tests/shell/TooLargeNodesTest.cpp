// A node list too large to show is not an empty one: every control that
// connects, tests or changes the mode, and the start-up auto-connect, act
// as with nodes present, through the core's own choice of node and mode.
#include "ShellFixture.h"
#include "harness/OverTheCap.h"
#include "shell/ConnectionCard.h"
#include "shell/NodesHeader.h"
#include "shell/ShellWidgets.h"
#include "ui/controls/StyledButton.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

using Phase = AppModel::Phase;

struct TooLargeCase {
  const char* name;
  bool autoConnect;  // the user's default, read at start-up
  // What the user does; nothing for the start-up's own connect.
  std::function<void(AppDelegate&)> act;
  const char* request;  // what reaches the core
  const char* mode;     // the mode sent with it, none for a latency test
  friend void PrintTo(const TooLargeCase& c, std::ostream* out) { *out << c.name; }
};

// The enabled item of one of the delegate's menus: fails the test when it is
// missing or disabled.
// menu: the tray's; the main menu when null.
QAction* enabledItem(AppDelegate& app, QMenu* menu, const char* kind, const char* data = "") {
  if (menu) {
    app.menuNeedsUpdate(menu);
  } else {
    app.validateMenus();
  }
  QAction* item = menu ? byKind(menu, QString::fromLatin1(kind), QString::fromLatin1(data))
                       : app.mainMenuAction(QString::fromLatin1(kind), QString::fromLatin1(data));
  if (!item) {
    ADD_FAILURE() << kind << " is missing";
    return nullptr;
  }
  EXPECT_TRUE(item->isEnabled()) << kind;
  return item;
}

template <class W>
W* inWindow(AppDelegate& app) {
  W* found = app.window() ? app.window()->findChild<W*>() : nullptr;
  if (!found) ADD_FAILURE() << "not in the window";
  return found;
}

void trigger(QAction* item) {
  if (item) item->trigger();
}

const TooLargeCase kCases[] = {
    {"power button", false,
     [](AppDelegate& app) {
       PowerButton* power = inWindow<ConnectionCard>(app)->powerButton();
       EXPECT_TRUE(power->isEnabled());
       power->click();
     },
     "POST /v1/connect", "global"},
    {"Ctrl+K", false,
     [](AppDelegate& app) {
       QWidget* window = app.window();
       window->show();
       QApplication::setActiveWindow(window);
       ASSERT_TRUE(QTest::qWaitForWindowActive(window));
       QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
     },
     "POST /v1/connect", "global"},
    {"tray's Connect", false,
     [](AppDelegate& app) { trigger(enabledItem(app, app.statusMenu(), "toggleConnect")); },
     "POST /v1/connect", "global"},
    {"main menu's Connect", false,
     [](AppDelegate& app) { trigger(enabledItem(app, nullptr, "toggleConnect")); },
     "POST /v1/connect", "global"},
    {"start-up auto-connect", true, {}, "POST /v1/connect", "global"},
    {"tray's latency test", false,
     [](AppDelegate& app) { trigger(enabledItem(app, app.statusMenu(), "testLatency")); },
     "POST /v1/latency", nullptr},
    {"main menu's latency test", false,
     [](AppDelegate& app) { trigger(enabledItem(app, nullptr, "testLatency")); },
     "POST /v1/latency", nullptr},
    {"node header's latency test", false,
     [](AppDelegate& app) {
       StyledButton* latency = inWindow<NodesHeader>(app)->latencyButton();
       EXPECT_TRUE(latency->isEnabled());
       latency->click();
     },
     "POST /v1/latency", nullptr},
    {"mode picker", false,
     [](AppDelegate& app) {
       ModePicker* picker = inWindow<ConnectionCard>(app)->modePicker();
       EXPECT_EQ(picker->selection(), QStringLiteral("global")) << "the core's mode";
       picker->tap(QStringLiteral("rule"));
     },
     "POST /v1/prefs", "rule"},
    {"tray's mode", false,
     [](AppDelegate& app) {
       QAction* global = enabledItem(app, app.statusMenu(), "pickMode", "global");
       EXPECT_TRUE(global && global->isChecked()) << "the core's mode";
       trigger(enabledItem(app, app.statusMenu(), "pickMode", "rule"));
     },
     "POST /v1/prefs", "rule"},
};

class TooLargeNodeList : public ShellTest, public ::testing::WithParamInterface<TooLargeCase> {
 protected:
  QJsonObject lastBody(const QString& request) const {
    QJsonObject body;
    for (const RecordedRequest& r : recorded()) {
      if (r.method + QLatin1Char(' ') + r.target == request)
        body = QJsonDocument::fromJson(r.body).object();
    }
    return body;
  }
};

TEST_P(TooLargeNodeList, ActsAsWithNodesThroughTheCoresChoice) {
  const TooLargeCase& c = GetParam();
  // The core's choice stands on either side of the long list.
  routes.set("GET /v1/nodes", overTheCapRecord(R"("mode":"global")", R"("selected":"Singapore")"));
  routes.set("POST /v1/prefs", overTheCapRecord(R"("mode":"rule")", R"("selected":"Singapore")"));
  defaults().set(QString::fromLatin1(Defaults::kAutoConnect), c.autoConnect);
  const int before = mark();
  AppDelegate& app = delegate(true);
  settleUntil([&] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  ASSERT_TRUE(app.model()->nodesTooLarge());
  ASSERT_EQ(app.model()->nodes().selected, QStringLiteral("Singapore"));

  const int acting = c.act ? mark() : before;
  if (c.act) c.act(app);
  settle();
  const QString request = QString::fromLatin1(c.request);
  ASSERT_EQ(since(acting).count(request), 1) << since(acting).join(u' ').toStdString();
  if (c.mode) {
    const QJsonObject body = lastBody(request);
    EXPECT_EQ(body.value(QStringLiteral("node")).toString(), QStringLiteral("Singapore"))
        << "the node chosen stays";
    EXPECT_EQ(body.value(QStringLiteral("mode")).toString(), QString::fromLatin1(c.mode));
  }
  EXPECT_EQ(app.model()->nodes().selected, QStringLiteral("Singapore"));
}

INSTANTIATE_TEST_SUITE_P(EveryControl, TooLargeNodeList, ::testing::ValuesIn(kCases));

}  // namespace
