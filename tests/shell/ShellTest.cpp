#include "ShellFixture.h"
#include "harness/OverTheCap.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/Heap.h"
#include "model/AppEvents.h"
#include "model/LoginItem.h"
#include "shell/AboutDialog.h"
#include "shell/ConnectionCard.h"
#include "shell/DialogHost.h"
#include "shell/HomeView.h"
#include "shell/MainView.h"
#include "shell/NodeGrid.h"
#include "shell/NodesArea.h"
#include "shell/NodesHeader.h"
#include "shell/PlaceholderPage.h"
#include "shell/PlanBox.h"
#include "shell/RootView.h"
#include "shell/ShellAccessibility.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"
#include "shell/SignalBridge.h"
#include "shell/SplashView.h"
#include "shell/ToastPanel.h"
#include "shell/UpdateDialog.h"
#include "ui/UiTestSupport.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/Busy.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/ReturnPress.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/PageScaffold.h"
#include "ui/page/TabStops.h"
#include "ui/paint/FocusRing.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextLabel.h"

#include <QAccessibleActionInterface>
#include <QActionGroup>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Phase = AppModel::Phase;

QStringList titles(QMenu* menu) {
  QStringList out;
  for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return out;
}

// --- Launch ---------------------------------------------------------------------

TEST(AppDelegateTenant, CompiledIdWinsThenEnvironmentThenDemo) {
  struct Case {
    QString compiled;
    std::optional<QString> environment;
    QString expected;
  } const cases[] = {
      {QString(), QStringLiteral("acme"), QStringLiteral("acme")},
      {QString(), std::nullopt, QStringLiteral("demo")},
      {QStringLiteral("built"), QStringLiteral("acme"), QStringLiteral("built")},
      {QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppDelegate::tenantIDFrom(c.compiled, c.environment), c.expected) << c.expected.toStdString();
  }
}

// The window is centred from the size it really has and kept inside the
// screen's free area: at a scale of 2 a 1600×1000 screen offers 800×500 (less
// its panels), smaller than the default window, which then starts at the
// area's corner instead of above and left of the screen.
TEST(AppDelegatePlacement, CentredFromTheRealSizeAndClampedToTheArea) {
  struct Case {
    const char* what;
    QSize size;
    QRect available;
    QPoint expected;
  } const cases[] = {
      {"fits", QSize(980, 660), QRect(0, 0, 1920, 1080), QPoint(470, 210)},
      {"fits beside a panel", QSize(980, 660), QRect(64, 27, 1856, 1053), QPoint(502, 223)},
      {"exactly the area", QSize(800, 473), QRect(0, 27, 800, 473), QPoint(0, 27)},
      {"wider and taller than the area", QSize(980, 660), QRect(0, 27, 800, 473), QPoint(0, 27)},
      {"taller only", QSize(760, 660), QRect(100, 0, 1000, 500), QPoint(220, 0)},
      {"a second screen left of the first", QSize(980, 660), QRect(-1280, 0, 1280, 600),
       QPoint(-1130, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppDelegate::placeIn(c.size, c.available), c.expected) << c.what;
  }
}

class ShellBehaviour : public ShellTest {
 protected:
  // Signs in with the root view shown in the active window, as a user does;
  // the main view that takes its place.
  // Signs in with the root view in the narrowest window; the one connection
  // card of its home screen.
  ConnectionCard* narrowestCard(RootView& root) {
    signIn();
    root.resize(760, 560);
    root.show();
    settle();
    const QList<ConnectionCard*> cards = root.findChildren<ConnectionCard*>();
    return cards.size() == 1 ? cards[0] : nullptr;
  }

  MainView* signInShown(RootView& root) {
    root.resize(980, 660);
    root.show();
    QApplication::setActiveWindow(&root);
    if (!QTest::qWaitForWindowActive(&root)) return nullptr;
    signIn();
    settle();
    return qobject_cast<MainView*>(root.phaseContent());
  }

  struct Watchdog {
    std::chrono::milliseconds grace;
    std::chrono::milliseconds limit;
  };
  // A delegate whose core answers quit, with a signal bridge wired to it as
  // the program wires them. Given a watchdog, the bridge keeps the delegate's
  // backstop with its times, and ending the process only counts in ended.
  AppDelegate& quittingOnSignals(std::optional<Watchdog> watchdog = std::nullopt) {
    routes.json("POST /v1/quit", "null");
    AppDelegate& app = delegate(true);
    if (watchdog) {
      SignalBridge::Backstop backstop = app.terminationBackstop();
      backstop.grace = watchdog->grace;
      backstop.limit = watchdog->limit;
      backstop.end = [ended = ended] { ++*ended; };
      bridge_ = std::make_unique<SignalBridge>(backstop);
    } else {
      bridge_ = std::make_unique<SignalBridge>();
    }
    QObject::connect(bridge_.get(), &SignalBridge::terminationRequested, &app,
                     &AppDelegate::applicationShouldTerminate);
    return app;
  }

  // The watchdog outlives the bridge: what it calls must too.
  std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);

 private:
  std::unique_ptr<SignalBridge> bridge_;
};

TEST_F(ShellBehaviour, LaunchShowsTheWindowOnceAndClosingHidesIt) {
  AppDelegate& app = delegate(true);
  ASSERT_NE(app.window(), nullptr);
  EXPECT_TRUE(app.window()->isVisible());
  EXPECT_TRUE(app.model()->windowVisible);
  MainWindow* first = app.window();
  app.showWindow();
  EXPECT_EQ(app.window(), first);
  app.window()->close();
  EXPECT_FALSE(app.window()->isVisible());
  EXPECT_FALSE(app.model()->windowVisible);
  EXPECT_FALSE(defaults().data(QStringLiteral("main-v2")).isEmpty());
  app.applicationShouldHandleReopen();
  EXPECT_EQ(app.window(), first);
  EXPECT_TRUE(app.window()->isVisible());
}

// The test screen (800×600) is smaller than the default window, as a scaled
// laptop screen is: the first window takes what the screen offers and lies
// wholly on it, its menu bar included.
TEST_F(ShellBehaviour, FirstWindowFitsASmallScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  ASSERT_LT(area.width(), 980) << "the test needs a screen narrower than the default window";
  AppDelegate& app = delegate(true);
  const QRect placed(app.window()->pos(), app.window()->size());
  EXPECT_TRUE(area.contains(placed))
      << placed.x() << ',' << placed.y() << ' ' << placed.width() << 'x' << placed.height();
  EXPECT_GE(app.window()->width(), app.window()->minimumSizeHint().width());
}

TEST_F(ShellBehaviour, WithoutATrayClosingMinimisesInstead) {
  AppDelegate& app = delegate(false);
  EXPECT_EQ(app.statusItem(), nullptr);
  EXPECT_EQ(app.statusMenu(), nullptr);
  app.window()->close();
  EXPECT_TRUE(app.model()->windowVisible);
  EXPECT_TRUE(app.window()->isVisible() || app.window()->isMinimized());
}

// --- Quit path -----------------------------------------------------------------------

TEST_F(ShellBehaviour, EveryWayOfQuittingSendsQuitOnce) {
  routes.json("POST /v1/quit", "null");
  AppDelegate& app = delegate(true);
  settle();
  QAction* quit = app.mainMenuAction(QStringLiteral("quit"));
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(app.quitSent());
  // A second request (the tray's quit, a signal) does not ask again.
  app.applicationShouldTerminate();
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
}

TEST_F(ShellBehaviour, TrayQuitGoesThroughTheSamePath) {
  routes.json("POST /v1/quit", "null");
  AppDelegate& app = delegate(true);
  app.menuNeedsUpdate(app.statusMenu());
  QAction* quit = byKind(app.statusMenu(), QStringLiteral("quit"));
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
  EXPECT_EQ(exits, 1);
}

// A program that could not make sure it is the only one may share its core
// with another: no way of quitting it ends that core.
TEST_F(ShellBehaviour, AProgramOnASharedCoreLeavesTheCoreRunning) {
  routes.json("POST /v1/quit", "null");
  AppDelegate& app = delegate(true);
  app.setCoreShared();
  EXPECT_FALSE(app.terminationBackstop().quit) << "nor does the signal watchdog";
  settle();
  QAction* quit = app.mainMenuAction(QStringLiteral("quit"));
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  EXPECT_EQ(exits, 1);
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 0);
}

TEST_F(ShellBehaviour, TerminationSignalQuitsThroughTheSamePath) {
  quittingOnSignals();
  ::raise(SIGTERM);
  QElapsedTimer waited;
  waited.start();
  while (exits == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
}

// A main thread busy with a long piece of work reads no signal: the watchdog
// tells the core to quit and ends the process within the limit, and the main
// thread, free again, does not quit a second time.
TEST_F(ShellBehaviour, TerminationSignalEndsTheProgramWhileTheMainThreadIsBusy) {
  using std::chrono::milliseconds;
  quittingOnSignals(Watchdog{milliseconds(200), milliseconds(3000)});
  QElapsedTimer waited;
  waited.start();
  ::raise(SIGTERM);
  while (*ended == 0 && waited.elapsed() < 5000) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(*ended, 1);
  EXPECT_GE(waited.elapsed(), 200);
  EXPECT_LT(waited.elapsed(), 3000);
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(exits, 0);
}

// A free main thread takes the request itself; the watchdog only makes sure
// that the process is gone by the limit.
TEST_F(ShellBehaviour, TerminationSignalTakenInTimeLeavesTheQuitToTheMainThread) {
  using std::chrono::milliseconds;
  quittingOnSignals(Watchdog{milliseconds(2000), milliseconds(2500)});
  QElapsedTimer waited;
  waited.start();
  ::raise(SIGTERM);
  while (exits == 0 && waited.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(*ended, 0);
  while (*ended == 0 && waited.elapsed() < 5000) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(*ended, 1);
  EXPECT_GE(waited.elapsed(), 2500);
  EXPECT_EQ(count(QStringLiteral("POST /v1/quit")), 1);
}

TEST_F(ShellBehaviour, QuitWithoutACoreEndsAnyway) {
  AppDelegate& app = delegate(true);
  coreDown();
  app.applicationShouldTerminate();
  EXPECT_EQ(exits, 1);
}

// --- Tray menu -------------------------------------------------------------------------

// Each phase reached as the program reaches it: the core says signed out; no
// core answers yet, then none at all; then, for contrast, signed in.
TEST_F(ShellBehaviour, TrayMenuIsShortOutsideTheMainPhase) {
  const auto shortMenu = [](AppDelegate& app) {
    app.menuNeedsUpdate(app.statusMenu());
    const QStringList items = titles(app.statusMenu());
    ASSERT_EQ(items.size(), 6) << items.join(u'|').toStdString();
    EXPECT_TRUE(items[0].startsWith(app.model()->appName() + QStringLiteral(" · ")));
    EXPECT_EQ(items[1], QStringLiteral("-"));
    EXPECT_EQ(items[2], QStringLiteral("打开 Yarvo"));
    EXPECT_EQ(items[3], QStringLiteral("设置…"));
    EXPECT_EQ(items[4], QStringLiteral("-"));
    EXPECT_EQ(items[5], QStringLiteral("退出 Yarvo"));
    EXPECT_EQ(byKind(app.statusMenu(), QStringLiteral("toggleConnect")), nullptr);
  };
  {
    SCOPED_TRACE("signed out");
    routes.json("GET /v1/hello", R"({"logged_in":false})");
    AppDelegate& app = delegate(true);
    settleUntil([&] { return app.model()->phase() == Phase::auth; });
    ASSERT_EQ(app.model()->phase(), Phase::auth);
    shortMenu(app);
  }
  {
    // Without a core the start keeps trying for a while, then gives up.
    coreDown();
    AppDelegate& app = delegate(true);
    {
      SCOPED_TRACE("starting");
      ASSERT_EQ(app.model()->phase(), Phase::starting);
      shortMenu(app);
    }
    SCOPED_TRACE("core unreachable");
    for (int i = 0; i < 22 && app.model()->phase() != Phase::unreachable; ++i) advance(1000);
    ASSERT_EQ(app.model()->phase(), Phase::unreachable);
    shortMenu(app);
  }
  coreUp();
  routes.json("GET /v1/hello", R"({"logged_in":true})");
  AppDelegate& app = delegate(true);
  settleUntil([&] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  app.menuNeedsUpdate(app.statusMenu());
  EXPECT_GT(titles(app.statusMenu()).size(), 6);
  EXPECT_NE(byKind(app.statusMenu(), QStringLiteral("toggleConnect")), nullptr);
}

TEST_F(ShellBehaviour, TrayMenuFollowsTheConnection) {
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != Phase::main && waited.elapsed() < 5000) settle();
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* menu = app.statusMenu();
  app.menuNeedsUpdate(menu);
  QAction* toggle = byKind(menu, QStringLiteral("toggleConnect"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("连接"));
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_EQ(byKind(menu, QStringLiteral("rates")), nullptr);
  QAction* nodes = byKind(menu, QStringLiteral("nodes"));
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->text(), QStringLiteral("节点：自动选择"));
  const QStringList nodeItems = titles(openedNodeMenu(menu));
  ASSERT_EQ(nodeItems.size(), 5);
  EXPECT_EQ(nodeItems[0], QStringLiteral("自动选择"));
  EXPECT_EQ(nodeItems[2], QStringLiteral("Tokyo 01\t85 ms"));
  EXPECT_EQ(nodeItems[3], QStringLiteral("Singapore\t超时"));
  EXPECT_EQ(nodeItems[4], QStringLiteral("Frankfurt"));
  EXPECT_TRUE(nodes->menu()->actions()[0]->isChecked());
  EXPECT_TRUE(byKind(menu, QStringLiteral("pickMode"), QStringLiteral("rule"))->isChecked());
  EXPECT_FALSE(byKind(menu, QStringLiteral("pickMode"), QStringLiteral("global"))->isChecked());
  EXPECT_TRUE(app.statusToolTip().endsWith(QStringLiteral("未连接")));
  EXPECT_FALSE(app.statusIcon().isNull());

  routes.json("GET /v1/status", R"({"state":"running"})");
  toggle->trigger();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 1);
  ASSERT_TRUE(app.model()->connected());
  app.menuNeedsUpdate(menu);
  EXPECT_EQ(byKind(menu, QStringLiteral("toggleConnect"))->text(), QStringLiteral("断开"));
  ASSERT_NE(byKind(menu, QStringLiteral("rates")), nullptr);
  EXPECT_TRUE(byKind(menu, QStringLiteral("rates"))->text().startsWith(QStringLiteral("↓ 0 KB/s")));
  EXPECT_TRUE(app.statusToolTip().contains(QStringLiteral("已连接")));
}

// A tray host on a Linux desktop reads the menu over D-Bus: an icon goes by
// its name when it has one, so a name must be a freedesktop one or none at
// all (then the host takes the pixels). Items of which one is chosen are
// radio items.
TEST_F(ShellBehaviour, TrayMenuGivesFreedesktopIconNamesOrPixelsAndRadioItems) {
  AppDelegate& app = delegate(true);
  settleUntil([&] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* menu = app.statusMenu();
  for (int round = 0; round < 2; ++round) {  // a refill makes the groups afresh
    app.menuNeedsUpdate(menu);
    const struct {
      const char* kind;
      const char* themeName;
    } icons[] = {{"toggleConnect", "system-shutdown"},
                 {"testLatency", "utilities-system-monitor"},
                 {"nodes", "network-workgroup"}};
    for (const auto& icon : icons) {
      QAction* item = byKind(menu, QString::fromLatin1(icon.kind));
      ASSERT_NE(item, nullptr) << icon.kind;
      ASSERT_FALSE(item->icon().isNull()) << icon.kind;
      const QString name = item->icon().name();
      EXPECT_TRUE(name.isEmpty() || name == QString::fromLatin1(icon.themeName))
          << icon.kind << ": " << name.toStdString();
    }
    QAction* rule = byKind(menu, QStringLiteral("pickMode"), QStringLiteral("rule"));
    QAction* global = byKind(menu, QStringLiteral("pickMode"), QStringLiteral("global"));
    ASSERT_TRUE(rule->actionGroup());
    EXPECT_EQ(rule->actionGroup(), global->actionGroup());
    EXPECT_TRUE(rule->actionGroup()->isExclusive());
    QMenu* nodes = openedNodeMenu(menu);
    ASSERT_GT(nodes->actions().size(), 2);
    for (QAction* node : nodes->actions()) {
      if (node->isSeparator()) continue;
      EXPECT_TRUE(node->isCheckable());
      ASSERT_TRUE(node->actionGroup()) << node->text().toStdString();
      EXPECT_TRUE(node->actionGroup()->isExclusive());
      EXPECT_TRUE(node->icon().name().isEmpty()) << node->text().toStdString();
    }
    EXPECT_EQ(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly).size(), 1);
  }
  // The main menu's modes and the window's maximise: no empty check boxes.
  QAction* rule = app.mainMenuAction(QStringLiteral("pickMode"), QStringLiteral("rule"));
  ASSERT_TRUE(rule && rule->actionGroup());
  EXPECT_TRUE(rule->actionGroup()->isExclusive());
}

// On a dark desktop the disabled header reads as plain secondary text: no
// etched copy in the palette's light colour (red here, to be seen) behind it.
TEST_F(ShellBehaviour, TrayMenuHeaderIsPlainTextOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  struct Restore {
    QPalette palette;
    ~Restore() { QApplication::setPalette(palette); }
  } restore{before};
  QPalette dark;
  const QColor window(0x20, 0x20, 0x20), ink(0xF0, 0xF0, 0xF0), etch(0xFF, 0x00, 0x00);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    dark.setColor(group, QPalette::Window, window);
    dark.setColor(group, QPalette::Base, window);
    dark.setColor(group, QPalette::Button, window);
    dark.setColor(group, QPalette::WindowText, ink);
    dark.setColor(group, QPalette::Text, ink);
    dark.setColor(group, QPalette::ButtonText, ink);
    dark.setColor(group, QPalette::Light, etch);
  }
  QApplication::setPalette(dark);

  AppDelegate& app = delegate(true);
  QMenu* menu = app.statusMenu();
  app.menuNeedsUpdate(menu);
  QAction* header = menu->actions().value(0);
  ASSERT_NE(header, nullptr);
  ASSERT_FALSE(header->isEnabled());
  menu->adjustSize();
  const QImage shot = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect row = menu->actionGeometry(header) & shot.rect();
  ASSERT_FALSE(row.isEmpty());
  int reddish = 0, inked = 0, brightest = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x <= row.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > c.green() + 40) ++reddish;
      if (c.lightness() > window.lightness() + 20) ++inked;
      brightest = std::max(brightest, c.lightness());
    }
  }
  EXPECT_EQ(reddish, 0);
  EXPECT_GT(inked, 0);  // the text is there
  // Secondary, not the full label colour.
  EXPECT_LT(brightest, ink.lightness() - 40);
}

TEST_F(ShellBehaviour, TrayToolTipShowsAHostileNameAsText) {
  const QString name = QStringLiteral("<b>Yarvo</b><img src=\"/tmp/") + QString::number(getpid()) +
                       QStringLiteral(".png\">");
  routes.json("GET /v1/hello", R"({"logged_in":true,"app_name":")" +
                                   name.toUtf8().replace('"', "\\\"") + R"("})");
  AppDelegate& app = delegate(true);
  ASSERT_EQ(app.model()->appName(), name);
  const QString tip = app.statusToolTip();
  QTextDocument doc;
  doc.setHtml(tip);
  ASSERT_TRUE(Qt::mightBeRichText(tip));
  EXPECT_EQ(doc.toPlainText(), name + QStringLiteral(" · 未连接"));
}

TEST_F(ShellBehaviour, TrayMenuIsFilledAsItOpensOnly) {
  AppDelegate& app = delegate(true);
  settleUntil([&app] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* menu = app.statusMenu();
  EXPECT_TRUE(menu->actions().isEmpty());

  NodeList list = app.model()->nodes();
  list.selected = QString(QStringLiteral("Singapore"));
  app.model()->setNodes(list);
  emit menu->aboutToShow();
  QAction* nodes = byKind(menu, QStringLiteral("nodes"));
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->text(), QStringLiteral("节点：Singapore"));
  QStringList checked;
  for (QAction* item : openedNodeMenu(menu)->actions()) {
    if (item->isChecked()) checked << item->data().toString();
  }
  EXPECT_EQ(checked, QStringList{QStringLiteral("Singapore")});

  // Closed, while the model moves on: the menu stays as it was until it
  // opens again.
  emit menu->aboutToHide();
  const QList<QAction*> opened = menu->actions();
  advance(2000);
  app.model()->setNodes(NodeList{});
  settle();
  EXPECT_EQ(menu->actions(), opened);
  emit menu->aboutToShow();
  EXPECT_EQ(byKind(menu, QStringLiteral("nodes"))->text(), QStringLiteral("节点：自动选择"));
}

// A long node list costs the tray's opening nothing: the node submenu is
// filled as it is about to show, from the list of that moment, and again
// after the list changed, whether the tray was closed or open meanwhile.
TEST_F(ShellBehaviour, TrayNodeSubmenuIsFilledAsItOpensFromTheListOfThatMoment) {
  AppDelegate& app = delegate(true);
  settleUntil([&app] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* tray = app.statusMenu();
  const auto checkedTags = [](QMenu* menu) {
    QStringList checked;
    for (QAction* item : menu->actions()) {
      if (item->isChecked()) checked << item->data().toString();
    }
    return checked;
  };
  emit tray->aboutToShow();
  QMenu* nodes = byKind(tray, QStringLiteral("nodes"))->menu();
  ASSERT_NE(nodes, nullptr);
  EXPECT_TRUE(nodes->actions().isEmpty()) << "nothing made for it as the tray opens";
  EXPECT_EQ(openedNodeMenu(tray), nodes);
  EXPECT_EQ(titles(nodes),
            (QStringList{"自动选择", "-", "Tokyo 01\t85 ms", "Singapore\t超时", "Frankfurt"}));
  EXPECT_EQ(checkedTags(nodes), QStringList{QString()});
  EXPECT_FALSE(
      byKind(nodes, QStringLiteral("pickNode"), QStringLiteral("Singapore"))->icon().isNull())
      << "its region's flag";
  emit tray->aboutToHide();

  struct Step {
    const char* what;
    bool trayOpen;
    const char* nodes;
    QStringList items;
    QString checked;
  };
  const Step steps[] = {
      {"a new list, the tray closed",
       false,
       R"({"nodes":[{"tag":"Oslo"},{"tag":"Singapore","region":"SG"}],"selected":"Oslo",)"
       R"("mode":"rule","latency":{"Oslo":31}})",
       {"自动选择", "-", "Oslo\t31 ms", "Singapore"},
       QStringLiteral("Oslo")},
      {"a new list, the tray open",
       true,
       R"({"nodes":[{"tag":"Oslo"},{"tag":"Lima"}],"selected":"","mode":"rule"})",
       {"自动选择", "-", "Oslo", "Lima"},
       QString()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.trayOpen) emit tray->aboutToShow();
    routes.json("GET /v1/nodes", step.nodes);
    advance(2000);
    if (!step.trayOpen) emit tray->aboutToShow();
    QMenu* fresh = openedNodeMenu(tray);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(titles(fresh), step.items);
    EXPECT_EQ(checkedTags(fresh), QStringList{step.checked});
    for (QAction* item : fresh->actions()) {
      if (!item->isSeparator()) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    }
    emit tray->aboutToHide();
  }
}

TEST_F(ShellBehaviour, TrayNodeAndModeItemsChoose) {
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != Phase::main && waited.elapsed() < 5000) settle();
  routes.json("POST /v1/prefs", R"({"nodes":[{"tag":"Singapore"}],"selected":"Singapore","mode":"global"})");
  app.menuNeedsUpdate(app.statusMenu());
  byKind(app.statusMenu(), QStringLiteral("pickMode"), QStringLiteral("global"))->trigger();
  settle();
  const QList<RecordedRequest> sent = recorded();
  bool found = false;
  for (const RecordedRequest& r : sent) {
    if (r.target == QStringLiteral("/v1/prefs")) {
      found = true;
      EXPECT_TRUE(r.body.contains("\"global\""));
    }
  }
  EXPECT_TRUE(found);
}

// "连接" is both the connect page and the action; English words them apart, and
// the node item is one format text, so the colon and order are the language's.
TEST_F(ShellBehaviour, MenusWordTheActionAndTheNodeItemInTheUsersLanguage) {
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != Phase::main && waited.elapsed() < 5000) settle();
  ASSERT_EQ(app.model()->phase(), Phase::main);
  const QString picked = QStringLiteral("Singa") + QStringLiteral("pore");  // made at run time
  const struct {
    const char* language;
    const char* action;
    const char* page;
    const char* automatic;
    const char* chosen;
  } cases[] = {
      {"en", "Connect", "Connection", "Node: Auto", "Node: Singapore"},
      {"ja", "接続", "接続", "ノード：自動選択", "ノード：Singapore"},
      {"zh", "连接", "连接", "节点：自动选择", "节点：Singapore"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    L::apply(QString::fromUtf8(c.language));
    emit AppEvents::instance()->languageChanged();
    settle();
    NodeList list = app.model()->nodes();
    list.selected = QString();
    app.model()->setNodes(list);
    QMenu* tray = app.statusMenu();
    app.menuNeedsUpdate(tray);
    EXPECT_EQ(byKind(tray, QStringLiteral("toggleConnect"))->text(), QString::fromUtf8(c.action));
    EXPECT_EQ(byKind(tray, QStringLiteral("nodes"))->text(), QString::fromUtf8(c.automatic));
    list.selected = picked;
    app.model()->setNodes(list);
    app.menuNeedsUpdate(tray);
    EXPECT_EQ(byKind(tray, QStringLiteral("nodes"))->text(), QString::fromUtf8(c.chosen));

    app.validateMenus();
    EXPECT_EQ(app.mainMenuAction(QStringLiteral("toggleConnect"))->text(), QString::fromUtf8(c.action));
    EXPECT_EQ(app.mainMenuAction(QStringLiteral("goToPage"), QStringLiteral("connect"))->text(),
              QString::fromUtf8(c.page));

    HomeView home(*app.model());
    EXPECT_EQ(home.card()->powerButton()->toolTip(), QString::fromUtf8(c.action));
    bool titled = false;
    for (QWidget* child : home.findChildren<QWidget*>()) {
      if (auto* line = dynamic_cast<TextLine*>(child); line && line->text() == QString::fromUtf8(c.page)) {
        titled = true;
      }
    }
    EXPECT_TRUE(titled);
  }
}

// --- Main menu -------------------------------------------------------------------------

TEST_F(ShellBehaviour, MainMenuValidationFollowsThePhaseAndState) {
  AppDelegate& app = delegate(true);
  QAction* toggle = app.mainMenuAction(QStringLiteral("toggleConnect"));
  QAction* latency = app.mainMenuAction(QStringLiteral("testLatency"));
  QAction* rule = app.mainMenuAction(QStringLiteral("pickMode"), QStringLiteral("rule"));
  ASSERT_TRUE(toggle && latency && rule);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != Phase::main && waited.elapsed() < 5000) settle();
  app.validateMenus();
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_TRUE(latency->isEnabled());
  EXPECT_TRUE(rule->isChecked());
  EXPECT_EQ(toggle->text(), QStringLiteral("连接"));

  NodeList empty;
  empty.nodes = QList<NodeMeta>{};
  app.model()->setNodes(empty);
  app.validateMenus();
  EXPECT_FALSE(toggle->isEnabled());
  EXPECT_FALSE(latency->isEnabled());

  NodeList testing = empty;
  testing.nodes = QList<NodeMeta>{NodeMeta{QStringLiteral("a")}};
  testing.testing = true;
  app.model()->setNodes(testing);
  app.validateMenus();
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_FALSE(latency->isEnabled());

  CoreStatus running;
  running.state = QStringLiteral("running");
  app.model()->setStatus(running);
  app.validateMenus();
  EXPECT_EQ(toggle->text(), QStringLiteral("断开"));
  EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
}

TEST_F(ShellBehaviour, GoMenuNavigatesOnlyWhenSignedIn) {
  AppDelegate& app = delegate(true);
  QAction* account = app.mainMenuAction(QStringLiteral("goToPage"), QStringLiteral("account"));
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != Phase::main && waited.elapsed() < 5000) settle();
  app.model()->push(PlaceholderPage::factory(L::key("公告")));
  account->trigger();
  EXPECT_EQ(app.model()->page(), Page::account);
  EXPECT_TRUE(app.model()->stack().isEmpty());
  const char* raws[] = {"connect", "store", "account", "activity", "settings"};
  for (int i = 0; i < 5; ++i) {
    QAction* item = app.mainMenuAction(QStringLiteral("goToPage"), QString::fromLatin1(raws[i]));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
    item->trigger();
    EXPECT_EQ(rawValue(app.model()->page()), QString::fromLatin1(raws[i]));
  }
  app.goToPage(QStringLiteral("nowhere"));
  EXPECT_EQ(app.model()->page(), Page::settings);
}

TEST_F(ShellBehaviour, AboutDoesNotOpenOverALockedDialog) {
  AppDelegate& app = delegate(true);
  app.model()->showDialog(PlaceholderPage::factory(L::key("公告")), 460, true);
  const QUuid locked = app.model()->dialog()->id;
  app.showAbout();
  EXPECT_EQ(app.model()->dialog()->id, locked);
  app.model()->closeDialog(locked);
  app.showAbout();
  ASSERT_TRUE(app.model()->dialog());
  EXPECT_EQ(app.model()->dialogWidth(), 440);
}

// --- Root view and dialog host -----------------------------------------------------------

TEST_F(ShellBehaviour, RootShowsTheViewOfEachPhase) {
  RootView root(*model);
  auto* splash = qobject_cast<SplashView*>(root.phaseContent());
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->note(), QStringLiteral("正在启动…"));
  EXPECT_FALSE(splash->detailShown());
  EXPECT_FALSE(splash->hintShown());
  signIn();
  EXPECT_NE(qobject_cast<MainView*>(root.phaseContent()), nullptr);
  run(model->logout());
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_EQ(qobject_cast<MainView*>(root.phaseContent()), nullptr);
  EXPECT_EQ(qobject_cast<SplashView*>(root.phaseContent()), nullptr);
}

TEST_F(ShellBehaviour, UnreachableSplashNamesTheCoreAndGivesTheErrorsOneInstruction) {
  coreDown();
  RootView root(*model);
  Tasks::spawn(model->start());
  settle();
  for (int i = 0; i < 22 && model->phase() != Phase::unreachable; ++i) advance(1000);
  ASSERT_EQ(model->phase(), Phase::unreachable);
  auto* splash = qobject_cast<SplashView*>(root.phaseContent());
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->note(), QStringLiteral("正在连接核心…"));
  EXPECT_TRUE(splash->detailShown());
  EXPECT_EQ(splash->detail(), QStringLiteral("无法连接核心，请重新打开程序"));
  EXPECT_FALSE(splash->hintShown());
  // Each language names the core once, the same way, and says one thing to do.
  const struct {
    const char* language;
    const char* name;
  } languages[] = {{"en", "core"}, {"ja", "コア"}, {"zh-Hant", "核心"}};
  for (const auto& language : languages) {
    L::apply(QString::fromUtf8(language.language));
    const QString note = L::translate(splash->note());
    const QString detail = L::translate(*splash->detail());
    EXPECT_TRUE(note.contains(QString::fromUtf8(language.name))) << note.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromUtf8(language.name))) << detail.toStdString();
  }
  L::apply(QStringLiteral("zh"));
  coreUp();
  advance(1000);
}

// The core answers again after the unreachable screen: the screen it leads
// to is told by its title, so that a reader knows the window is back, not
// merely that the focus moved.
TEST_F(ShellBehaviour, RecoveryFromTheUnreachableScreenIsToldByTheNewScreensTitle) {
  Accessibility::install();
  ShellAccessibility::install();
  coreDown();
  RootView root(*model);
  root.resize(980, 660);
  root.show();
  Tasks::spawn(model->start());
  settle();
  for (int i = 0; i < 22 && model->phase() != Phase::unreachable; ++i) advance(1000);
  ASSERT_EQ(model->phase(), Phase::unreachable);
  AccessEvents events;
  coreUp();
  advance(1000);
  settle();
  QCoreApplication::processEvents();
  ASSERT_EQ(model->phase(), Phase::main);
  QStringList said;
  for (const AccessEvents::Event& event : events.of(QAccessible::ObjectShow)) {
    if (event.role == QAccessible::Notification) said << event.name;
  }
  EXPECT_EQ(said.count(QStringLiteral("连接")), 1) << said.join(u'|').toStdString();
}

// Whatever the detail, the screen says what to do next: the core link's
// "reopen" is one instruction; a core that answers with an error, or with
// an empty message, gets the hint to reinstall under it.
TEST_F(ShellBehaviour, UnreachableSplashAlwaysGivesANextStep) {
  const QString hint = QStringLiteral("如果一直停在这里，请重新安装本软件");
  coreDown();
  RootView root(*model);
  Tasks::spawn(model->start());
  settle();
  for (int i = 0; i < 22 && model->phase() != Phase::unreachable; ++i) advance(1000);
  ASSERT_EQ(model->phase(), Phase::unreachable);
  coreUp();
  const struct {
    const char* name;
    QByteArray hello;
    int status;
    const char* detail;  // empty: no detail line
  } cases[] = {
      {"a failing core", "Internal Server Error", 500, "核心返回了错误 500"},
      {"a core's own error", R"({"error":"核心没有响应，请稍后再试"})", 500,
       "核心没有响应，请稍后再试"},
      {"an empty message", R"({"error":""})", 500, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    routes.json(QStringLiteral("GET /v1/hello"), c.hello, c.status);
    advance(1000);
    settle();
    ASSERT_EQ(model->phase(), Phase::unreachable);
    EXPECT_EQ(model->phase().message, QString::fromUtf8(c.detail));
    auto* splash = qobject_cast<SplashView*>(root.phaseContent());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->detailShown(), *c.detail != 0);
    EXPECT_TRUE(splash->hintShown());
    EXPECT_EQ(splash->hint(), hint);
  }
  routes.json(QStringLiteral("GET /v1/hello"), R"({"logged_in":true})");
  advance(1000);
  settle();
}

TEST_F(ShellBehaviour, EscClosesAnUnlockedDialogOnly) {
  RootView root(*model);
  root.resize(980, 660);
  model->showDialog(PlaceholderPage::factory(L::key("公告")), 420, false);
  ASSERT_NE(root.dialogHost()->dialogView(), nullptr);
  EXPECT_TRUE(root.dialogHost()->isVisibleTo(&root));
  EXPECT_EQ(root.dialogHost()->sheet()->width(), 420);
  root.dialogHost()->escape();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_FALSE(root.dialogHost()->isVisibleTo(&root));

  model->showDialog(PlaceholderPage::factory(L::key("公告")), 460, true);
  root.dialogHost()->escape();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_TRUE(model->dialogLocked());
  EXPECT_EQ(root.dialogHost()->sheet()->width(), 460);
  model->closeDialog(model->dialog()->id);
  EXPECT_FALSE(model->dialogLocked());
}

TEST_F(ShellBehaviour, NewDialogReplacesTheSheet) {
  RootView root(*model);
  root.resize(980, 660);
  model->showDialog(PlaceholderPage::factory(L::key("公告")), 420, false);
  QWidget* first = root.dialogHost()->dialogView();
  model->showDialog(PlaceholderPage::factory(L::key("流量用量")), 440, false);
  EXPECT_NE(root.dialogHost()->dialogView(), first);
  EXPECT_EQ(root.dialogHost()->sheet()->width(), 440);
}

// A forced update whose note runs to many lines, made at run time.
UpdateInfo forcedUpdateWithALongNote(int lines) {
  QStringList note;
  for (int i = 1; i <= lines; ++i) note << QStringLiteral("第 ") + QString::number(i) + QStringLiteral(" 项：修复了一些问题。");
  UpdateInfo info;
  info.available = true;
  info.force = true;
  info.version_name = QStringLiteral("3.0.0");
  info.note = note.join(u'\n');
  return info;
}

// Whether a widget inside the scrolled dialog lies wholly inside the visible part.
bool fullyShown(const DialogHost& host, const QWidget* widget) {
  const QWidget* viewport = host.scrollArea()->viewport();
  const QRect box(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
  return viewport->rect().contains(box);
}

TEST_F(ShellBehaviour, ATallDialogScrollsInsideTheSheetAndIsNeverCut) {
  signIn();
  RootView root(*model);
  root.resize(760, 560);
  root.show();
  UpdateDialog::present(*model, forcedUpdateWithALongNote(40));
  DialogHost& host = *root.dialogHost();
  auto* dialog = qobject_cast<UpdateDialog*>(host.dialogView());
  ASSERT_NE(dialog, nullptr);
  settle();

  // The sheet keeps its margins inside the window; the dialog keeps its full height.
  EXPECT_EQ(host.sheet()->y(), DialogHost::kMargin);
  EXPECT_EQ(host.sheet()->height(), root.height() - 2 * DialogHost::kMargin);
  EXPECT_EQ(host.sheet()->width(), 460);
  EXPECT_GE(dialog->height(), dialog->heightForWidth(dialog->width()));
  TextLabel* body = nullptr;
  for (TextLabel* label : dialog->findChildren<TextLabel*>()) {
    if (label->text().endsWith(QStringLiteral("这个版本需要更新后才能继续使用。"))) body = label;
  }
  ASSERT_NE(body, nullptr);
  EXPECT_GE(body->height(), body->heightForWidth(body->width()));
  EXPECT_FALSE(fullyShown(host, dialog->primaryButton()));

  // Scrolled to the end, the last line and the primary button are on screen.
  QScrollBar* bar = host.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  EXPECT_TRUE(fullyShown(host, dialog->primaryButton()));
  const QWidget* viewport = host.scrollArea()->viewport();
  EXPECT_LE(body->mapTo(viewport, QPoint(0, body->height())).y(), viewport->height());

  // A window tall enough shows the whole dialog without scrolling.
  root.resize(760, 2400);
  settle();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(host.sheet()->height(), dialog->height());
  EXPECT_EQ(dialog->width(), 460);
}

// When the dialog grows (the progress block appears) a reader at its end stays
// at the end with the buttons in view; one elsewhere keeps their place.
TEST_F(ShellBehaviour, AGrowingDialogKeepsTheEndInViewWhenScrolledThere) {
  struct Case {
    bool atEnd;
  } cases[] = {{true}, {false}};
  signIn();
  UpdateInfo info = forcedUpdateWithALongNote(40);
  info.force = false;
  // The core answers with the whole record again, note included.
  const QJsonObject downloading{{QStringLiteral("available"), true},
                                {QStringLiteral("state"), QStringLiteral("downloading")},
                                {QStringLiteral("done"), 1048576},
                                {QStringLiteral("total"), 8388608},
                                {QStringLiteral("note"), *info.note}};
  routes.json("POST /v1/update/download", QJsonDocument(downloading).toJson());
  for (const Case& c : cases) {
    RootView root(*model);
    root.resize(760, 560);
    root.show();
    UpdateDialog::present(*model, info);
    DialogHost& host = *root.dialogHost();
    auto* dialog = qobject_cast<UpdateDialog*>(host.dialogView());
    ASSERT_NE(dialog, nullptr);
    settle();
    QScrollBar* bar = host.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(c.atEnd ? bar->maximum() : 0);
    const int maximumBefore = bar->maximum();

    dialog->primaryButton()->click();
    settle();
    ASSERT_FALSE(dialog->shownStatus().isEmpty());
    EXPECT_GT(bar->maximum(), maximumBefore);
    if (c.atEnd) {
      EXPECT_EQ(bar->value(), bar->maximum());
      EXPECT_TRUE(fullyShown(host, dialog->primaryButton()));
    } else {
      EXPECT_EQ(bar->value(), 0);
    }
    model->closeDialog(model->dialog()->id);
    settle();
  }
}

// A dialog with a field and a default button, as the later forms build them.
class FormDialog : public QWidget {
 public:
  FormDialog() {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new IconCircleButton(QStringLiteral("xmark"), QStringLiteral("关闭"), false, [] {}, this));
    field = new QLineEdit(this);
    column->addWidget(field);
    // A part that takes no focus, as a segmented choice or a label.
    plain = new QWidget(this);
    plain->setFixedSize(120, 30);
    column->addWidget(plain);
    button = new StyledButton(QStringLiteral("保存"), LookDialogPrimary{}, [this] { ++presses; }, this);
    column->addWidget(button);
    DefaultButton::bind(this, button);
  }
  QLineEdit* field;
  QWidget* plain;
  StyledButton* button;
  int presses = 0;
};

// A page factory whose page holds one button, which `button` is set to.
std::function<QWidget*()> pageWithButton(const QString& title, QPushButton*& button) {
  return [title, &button] {
    auto* page = new QWidget;
    button = new QPushButton(title, page);
    return page;
  };
}

class DialogFocus : public ShellBehaviour {
 protected:
  void SetUp() override {
    signIn();
    root_ = std::make_unique<RootView>(*model);
    root_->resize(980, 660);
    root_->show();
    QApplication::setActiveWindow(root_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root_.get()));
  }
  void TearDown() override { root_.reset(); }

  // The widget that has the keyboard focus lies inside the dialog shown now.
  bool focusInDialog() const {
    QWidget* view = root_->dialogHost()->dialogView();
    QWidget* focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
  }

  std::unique_ptr<RootView> root_;
};

TEST_F(DialogFocus, ReturnPressesTheUpdateDialogsPrimaryButtonWithoutAClick) {
  UpdateInfo info;
  info.available = true;
  info.version_name = QStringLiteral("2.2.0");
  UpdateDialog::present(*model, info);
  ASSERT_TRUE(focusInDialog());
  routes.json("POST /v1/update/download", R"({"available":true,"state":"downloading","done":0,"total":0})");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/update/download")), 1);
  // While downloading the button is disabled, and so is its key.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/update/download")), 1);
}

// A dialog with nothing to type into and no button to start on (about)
// opens on its first control, which says what it is, never on its own
// nameless view.
TEST_F(DialogFocus, AboutOpensOnItsFirstNamedControl) {
  Accessibility::install();
  model->showDialog(AboutDialog::factory(*model), 440, false);
  settle();
  QWidget* view = root_->dialogHost()->dialogView();
  ASSERT_NE(qobject_cast<AboutDialog*>(view), nullptr);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focusInDialog());
  EXPECT_NE(focus, view);
  EXPECT_EQ(focus, TabStops::first(view));
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(focus);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->text(QAccessible::Name).isEmpty());
}

TEST_F(DialogFocus, ReturnStillPressesTheDefaultAfterAClickOnAPartWithoutFocus) {
  FormDialog* dialog = nullptr;
  model->showDialog([&dialog] { return dialog = new FormDialog; }, 420, false);
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->plain, Qt::LeftButton);
  ASSERT_TRUE(focusInDialog());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog->presses, 1);
}

TEST_F(DialogFocus, TheFirstFieldTakesTheFocusAndAReplacingDialogTakesItOver) {
  FormDialog* first = nullptr;
  model->showDialog([&first] { return first = new FormDialog; }, 420, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), first->field);
  QTest::keyClicks(first->field, QStringLiteral("name"));
  EXPECT_EQ(first->field->text(), QStringLiteral("name"));
  QTest::keyClick(first->field, Qt::Key_Return);
  EXPECT_EQ(first->presses, 1);
  first->button->setEnabled(false);
  QTest::keyClick(first->field, Qt::Key_Return);
  EXPECT_EQ(first->presses, 1);

  FormDialog* second = nullptr;
  model->showDialog([&second] { return second = new FormDialog; }, 420, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), second->field);
  QTest::keyClick(second->field, Qt::Key_Return);
  EXPECT_EQ(second->presses, 1);
}

TEST_F(DialogFocus, AClickBesideTheDialogLeavesItTheFocusAndTabStaysInside) {
  FormDialog* dialog = nullptr;
  model->showDialog([&dialog] { return dialog = new FormDialog; }, 420, false);
  ASSERT_NE(dialog, nullptr);
  DialogHost* host = root_->dialogHost();
  QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(focusInDialog());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog->presses, 1);

  // Round the dialog's own controls and back, never onto the page below.
  QWidget* start = QApplication::focusWidget();
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusInDialog()) << i;
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_TRUE(focusInDialog());
  EXPECT_NE(start, nullptr);
}

// A dialog whose one button closes it, as "取消" and "知道了" do.
class ClosingDialog : public QWidget {
 public:
  explicit ClosingDialog(AppModel& m) {
    auto* column = new QVBoxLayout(this);
    button = new StyledButton(QStringLiteral("知道了"), LookDialogPrimary{}, [&m] { m.dismissDialog(); }, this);
    column->addWidget(button);
  }
  StyledButton* button;
};

// However a dialog ends (Esc, its own button, its code), the widget that had
// the focus when it opened has it again; a dialog that took the place of
// another gives it back to the first one's opener.
TEST_F(DialogFocus, AClosedDialogGivesTheFocusBackToTheWidgetThatOpenedIt) {
  auto* main = qobject_cast<MainView*>(root_->phaseContent());
  ASSERT_NE(main, nullptr);
  SidebarItem* opener = main->sidebar()->items().at(3);
  struct Case {
    const char* how;
    std::function<void()> open;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"about, Esc", [this] { model->showDialog(AboutDialog::factory(*model), 440, false); },
       [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"its own button from the keyboard",
       [this] { model->showDialog([this] { return new ClosingDialog(*model); }, 420, false); },
       [this] {
         auto* dialog = static_cast<ClosingDialog*>(root_->dialogHost()->dialogView());
         dialog->button->setFocus(Qt::TabFocusReason);
         QTest::keyClick(dialog->button, Qt::Key_Space);
       }},
      {"closed by its code", [this] { model->showDialog(AboutDialog::factory(*model), 440, false); },
       [this] { model->closeDialog(model->dialog()->id); }},
      {"replaced, then Esc",
       [this] {
         model->showDialog(AboutDialog::factory(*model), 440, false);
         model->showDialog([] { return new FormDialog; }, 420, false);
       },
       [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), opener) << c.how;
    c.open();
    settle();
    ASSERT_TRUE(focusInDialog()) << c.how;
    c.close();
    settle();
    ASSERT_FALSE(model->dialog().has_value()) << c.how;
    EXPECT_EQ(QApplication::focusWidget(), opener) << c.how;
  }
}

// The reply editor is disabled as a message goes out, while it has the focus;
// a text editor then drops the focus instead of passing it on. It stays in
// the dialog, and Tab goes on inside it, not on the page below.
TEST_F(DialogFocus, AFocusedEditorThatIsDisabledLeavesTheFocusInTheDialog) {
  QPlainTextEdit* editor = nullptr;
  model->showDialog(
      [&editor] {
        auto* dialog = new FormDialog;
        editor = new QPlainTextEdit(dialog);
        dialog->layout()->addWidget(editor);
        return dialog;
      },
      420, false);
  ASSERT_NE(editor, nullptr);
  editor->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(focusInDialog());
  editor->setEnabled(false);
  EXPECT_TRUE(focusInDialog());
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(focusInDialog()) << i;
  }
}

// The page that opened a dialog was replaced while it was open (an order
// placed from a confirmation): the new page's first control takes the focus
// when the dialog ends, and the dialog keeps it until then.
TEST_F(DialogFocus, WithItsOpenerGoneTheFocusGoesToThePageShownNow) {
  QPushButton* first = nullptr;
  model->push(pageWithButton(QStringLiteral("one"), first));
  ASSERT_NE(first, nullptr);
  first->setFocus(Qt::TabFocusReason);
  model->showDialog([] { return new FormDialog; }, 420, false);
  ASSERT_TRUE(focusInDialog());
  QPushButton* second = nullptr;
  model->replace(pageWithButton(QStringLiteral("two"), second));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(focusInDialog());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), second);
}

QCoro::Task<> countConfirmation(int* confirmed) {
  ++*confirmed;
  co_return;
}

// A confirmation has no field to start in: it opens on its confirm button,
// with the ring showing also when a click opened it, and Return confirms.
TEST_F(DialogFocus, AConfirmationOpensOnItsConfirmButtonRingedAndReturnConfirms) {
  ReturnPress::install();
  QTest::mouseClick(root_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
  ASSERT_FALSE(FocusRing::keyboardMode());
  int confirmed = 0;
  ShopConfirmDialog::open(*model, QStringLiteral("确认更换套餐？"), QStringLiteral("说明"),
                          QStringLiteral("确认更换并下单"),
                          [&confirmed] { return countConfirmation(&confirmed); });
  settle();
  auto* dialog = qobject_cast<ShopConfirmDialog*>(root_->dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  StyledButton* confirm = dialog->buttons()->confirmButton();
  EXPECT_EQ(QApplication::focusWidget(), confirm);
  EXPECT_TRUE(FocusRing::shows(confirm));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(model->dialog().has_value());
}

// A page whose buttons are built anew each time, all of them named.
std::function<QWidget*()> pageOfButtons(const QStringList& names) {
  return [names] {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    for (const QString& name : names) column->addWidget(new QPushButton(name));
    return page;
  };
}

QPushButton* buttonNamed(QWidget* in, const QString& name) {
  for (QPushButton* button : in->findChildren<QPushButton*>()) {
    if (button->text() == name) return button;
  }
  return nullptr;
}

// A control that takes no focus from a click (a round icon button) opened
// the dialog: the focus goes back to it, not to what had it before.
TEST_F(DialogFocus, ADialogOpenedByAClickGivesTheFocusBackToWhatWasClicked) {
  IconCircleButton* opener = nullptr;
  model->push([this, &opener] {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QPushButton(QStringLiteral("first")));
    opener = new IconCircleButton(
        QStringLiteral("headphones"), QStringLiteral("客服"), false,
        [this] { model->showDialog(AboutDialog::factory(*model), 440, false); });
    column->addWidget(opener);
    return page;
  });
  settle();
  ASSERT_NE(opener, nullptr);
  auto* main = qobject_cast<MainView*>(root_->phaseContent());
  main->sidebar()->items().at(3)->setFocus(Qt::TabFocusReason);
  QTest::mouseClick(opener, Qt::LeftButton);
  settle();
  ASSERT_TRUE(focusInDialog());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), opener);
}

// The cards of a page were made anew from what the dialog changed while it
// was open: its opener went, and the control in its place takes the focus.
TEST_F(DialogFocus, AnOpenerMadeAnewWhileItsDialogWasOpenHandsTheFocusToTheOneInItsPlace) {
  QWidget* page = nullptr;
  model->push([&page] {
    page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QPushButton(QStringLiteral("first")));
    return page;
  });
  settle();
  ASSERT_NE(page, nullptr);
  const auto makeCard = [&page] {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->addWidget(new QPushButton(QStringLiteral("转入余额")));
    page->layout()->addWidget(card);
    card->show();
    return card;
  };
  QWidget* card = makeCard();
  buttonNamed(card, QStringLiteral("转入余额"))->setFocus(Qt::TabFocusReason);
  model->showDialog(AboutDialog::factory(*model), 440, false);
  settle();
  ASSERT_TRUE(focusInDialog());
  delete card;
  QPushButton* successor = buttonNamed(makeCard(), QStringLiteral("转入余额"));
  model->closeDialog(model->dialog()->id);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), successor);
}

// "Back" gives the focus to the control that had it when the sub-page
// covered its page, found again on the page built afresh; in a list, by its
// record, scrolled into sight.
TEST_F(DialogFocus, BackGivesTheFocusToTheControlThatHadItOnThePageBuiltAfresh) {
  model->push(
      pageOfButtons({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
  settle();
  auto* main = qobject_cast<MainView*>(root_->phaseContent());
  QPushButton* before = buttonNamed(main->content(), QStringLiteral("two"));
  before->setFocus(Qt::TabFocusReason);
  model->push(pageOfButtons({QStringLiteral("sub")}));
  settle();
  ASSERT_EQ(QApplication::focusWidget(), buttonNamed(main->content(), QStringLiteral("sub")));
  // A sub-page that takes another's place covers the same page.
  model->replace(pageOfButtons({QStringLiteral("other")}));
  model->back();
  settle();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_NE(focus, before);
  EXPECT_EQ(focus, buttonNamed(main->content(), QStringLiteral("two")));

  // A long list in a page's scroll area: the record whose cell held it.
  VirtualGrid* grid = nullptr;
  model->replace([&grid] {
    VirtualGrid::Cells cells;
    cells.make = [] { return new QPushButton; };
    cells.fill = [](QWidget* cell, qsizetype index) {
      static_cast<QPushButton*>(cell)->setText(QString::number(index));
    };
    VirtualGrid::Shape shape;
    shape.rowSpacing = 10;
    grid = new VirtualGrid(shape, std::move(cells));
    VirtualGrid::Records records;
    for (int i = 0; i < 1000; ++i) records.keys.append(ListKey(QStringLiteral("r%1").arg(i)));
    grid->setRecords(std::move(records));
    auto* page = new QWidget;
    PageScaffold::fill(page, std::nullopt, nullptr, grid);
    return page;
  });
  settle();
  ASSERT_NE(grid, nullptr);
  grid->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 3; ++i) QTest::keyClick(grid, Qt::Key_PageDown);
  const qsizetype current = grid->currentIndex();
  ASSERT_GT(current, 20);
  model->push(pageOfButtons({QStringLiteral("sub")}));
  settle();
  grid = nullptr;
  model->back();
  settle();
  settle();
  auto* rebuilt = main->content()->findChild<VirtualGrid*>();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), rebuilt);
  EXPECT_EQ(rebuilt->currentIndex(), current);
  ASSERT_NE(rebuilt->cellAt(current), nullptr) << "scrolled into sight";
  QWidget* viewport = main->content()->findChild<QScrollArea*>()->viewport();
  const QRect inView(rebuilt->cellAt(current)->mapTo(viewport, QPoint(0, 0)),
                     rebuilt->cellAt(current)->size());
  EXPECT_TRUE(viewport->rect().contains(inView));
}

// --- Toast panel ------------------------------------------------------------------------------

TEST_F(ShellBehaviour, ToastPanelShowsTheToastAtTheBottomCentre) {
  AppDelegate& app = delegate(true);
  app.window()->resize(981, 660);
  ToastPanel* panel = app.rootView()->toastPanel();
  app.model()->show(QStringLiteral("节点已更新"));
  settle();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->text(), QStringLiteral("节点已更新"));
  const QWidget* root = app.rootView();
  EXPECT_EQ(panel->geometry().bottom(), root->height() - 1);
  EXPECT_LE(std::abs(panel->geometry().center().x() - root->width() / 2), 1);
  EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
  app.showToast(std::nullopt);
  EXPECT_FALSE(panel->isVisible());
  app.window()->hide();
  app.showToast(QStringLiteral("x"));
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(ShellBehaviour, ToastPanelHidesWhileTheApplicationIsInactive) {
  AppDelegate& app = delegate(true);
  ToastPanel* panel = app.rootView()->toastPanel();
  panel->followApplicationState(Qt::ApplicationActive);
  const QString text = QStringLiteral("节点已更新 ") + QString::number(app.window()->width());
  app.model()->show(text);
  settle();
  ASSERT_TRUE(panel->isVisible());

  panel->followApplicationState(Qt::ApplicationInactive);
  EXPECT_FALSE(panel->isVisible());
  panel->followApplicationState(Qt::ApplicationActive);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->text(), text);

  // A toast that arrives while inactive shows once the application is back,
  // unless it has ended meanwhile.
  panel->followApplicationState(Qt::ApplicationInactive);
  app.showToast(QStringLiteral("已复制"));
  EXPECT_FALSE(panel->isVisible());
  panel->followApplicationState(Qt::ApplicationActive);
  EXPECT_EQ(panel->text(), QStringLiteral("已复制"));
  panel->followApplicationState(Qt::ApplicationInactive);
  app.showToast(std::nullopt);
  panel->followApplicationState(Qt::ApplicationActive);
  EXPECT_FALSE(panel->isVisible());
}

// --- Home screen ----------------------------------------------------------------------------

TEST_F(ShellBehaviour, PowerButtonConnectsAndTheCardFollows) {
  signIn();
  HomeView home(*model);
  ConnectionCard* card = home.card();
  EXPECT_EQ(card->shownState(), QStringLiteral("未连接"));
  EXPECT_EQ(card->shownStatus(), QStringLiteral("准备就绪"));
  EXPECT_EQ(card->shownNode(), QStringLiteral("自动选择 · 优先使用低延迟节点"));
  EXPECT_TRUE(card->powerButton()->isEnabled());
  EXPECT_EQ(card->powerButton()->toolTip(), QStringLiteral("连接"));
  routes.json("GET /v1/status", R"({"state":"running"})");
  card->powerButton()->click();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 1);
  EXPECT_EQ(card->shownState(), QStringLiteral("已连接"));
  EXPECT_EQ(card->shownStatus(), QStringLiteral("连接正常"));
  EXPECT_EQ(card->powerButton()->toolTip(), QStringLiteral("断开"));
}

TEST(ConnectionCardText, StatusStateAndNodeLines) {
  EXPECT_EQ(ConnectionCard::statusLine(true, QStringLiteral("none")), QStringLiteral("连接正常"));
  EXPECT_EQ(ConnectionCard::statusLine(false, QStringLiteral("none")), QStringLiteral("尚未开通套餐"));
  EXPECT_EQ(ConnectionCard::statusLine(false, QStringLiteral("expired")), QStringLiteral("套餐已到期"));
  EXPECT_EQ(ConnectionCard::statusLine(false, QStringLiteral("exhausted")), QStringLiteral("流量已用尽"));
  EXPECT_EQ(ConnectionCard::statusLine(false, QStringLiteral("ok")), QStringLiteral("准备就绪"));
  EXPECT_EQ(ConnectionCard::stateText(false, false), QStringLiteral("未连接"));
  EXPECT_EQ(ConnectionCard::stateText(false, true), QStringLiteral("已连接"));
  EXPECT_EQ(ConnectionCard::stateText(true, false), QStringLiteral("正在连接…"));
  EXPECT_EQ(ConnectionCard::stateText(true, true), QStringLiteral("正在切换…"));

  NodeList list;
  list.nodes = QList<NodeMeta>{{QStringLiteral("🇯🇵 Tokyo"), std::nullopt, QStringLiteral("JP"), std::nullopt},
                               {QStringLiteral("Bare"), std::nullopt, std::nullopt, std::nullopt}};
  const QString tokyo = QStringLiteral("🇯🇵 Tokyo");
  auto line = ConnectionCard::nodeLine(false, QStringLiteral("expired"), list, tokyo, std::nullopt);
  EXPECT_EQ(line.text, QStringLiteral("续费或重置流量后即可恢复连接"));
  EXPECT_FALSE(line.region);
  line = ConnectionCard::nodeLine(false, QStringLiteral("none"), list, tokyo, std::nullopt);
  EXPECT_EQ(line.text, QStringLiteral("开通有效套餐并同步节点后即可连接"));
  line = ConnectionCard::nodeLine(false, QStringLiteral("ok"), list, tokyo, std::nullopt);
  EXPECT_EQ(line.text, QStringLiteral("Tokyo"));
  EXPECT_EQ(line.region, QStringLiteral("JP"));
  line = ConnectionCard::nodeLine(false, QStringLiteral("ok"), list, QStringLiteral("Bare"),
                                  std::nullopt);
  EXPECT_EQ(line.text, QStringLiteral("Bare"));
  EXPECT_FALSE(line.region);
  line = ConnectionCard::nodeLine(true, QStringLiteral("ok"), list, QString(), list.nodes->at(0));
  EXPECT_EQ(line.text, QStringLiteral("自动选择 · Tokyo"));
  EXPECT_EQ(line.region, QStringLiteral("JP"));
  // A list too large to show: the chosen node by its tag, without a region.
  line = ConnectionCard::nodeLine(false, QStringLiteral("ok"), NodeList{}, tokyo, std::nullopt);
  EXPECT_EQ(line.text, QStringLiteral("Tokyo"));
  EXPECT_FALSE(line.region);

  EXPECT_EQ(ConnectionCard::rate(1048575, true).number, QStringLiteral("1024"));
  EXPECT_EQ(ConnectionCard::rate(1048575, true).label, QStringLiteral("KB/s 下载"));
  EXPECT_EQ(ConnectionCard::rate(1048576, false).number, QStringLiteral("1.0"));
  EXPECT_EQ(ConnectionCard::rate(1048576, false).label, QStringLiteral("MB/s 上传"));
}

TEST(PowerButtonState, EnabledTable) {
  EXPECT_FALSE(PowerButton::enabledFor(true, true, true));
  EXPECT_FALSE(PowerButton::enabledFor(true, false, true));
  EXPECT_TRUE(PowerButton::enabledFor(false, true, false));
  EXPECT_TRUE(PowerButton::enabledFor(false, false, true));
  EXPECT_FALSE(PowerButton::enabledFor(false, false, false));
}

TEST_F(ShellBehaviour, ModePickerChoosesOnlyAnotherMode) {
  signIn();
  ConnectionCard card(*model);
  routes.json("POST /v1/prefs", R"({"nodes":[{"tag":"a"}],"selected":"","mode":"global"})");
  const int before = mark();
  card.modePicker()->tap(QStringLiteral("rule"));
  settle();
  EXPECT_TRUE(since(before).isEmpty());
  card.modePicker()->tap(QStringLiteral("global"));
  settle();
  EXPECT_TRUE(since(before).contains(QStringLiteral("POST /v1/prefs")));
}

// Tab reaches the mode picker, which draws the ring, and the arrow keys
// choose the neighbouring mode; past the last one nothing is sent.
TEST_F(ShellBehaviour, ModePickerIsATabStopAndTheArrowsChoose) {
  signIn();
  ConnectionCard card(*model);
  ModePicker* picker = card.modePicker();
  EXPECT_TRUE(picker->focusPolicy() & Qt::TabFocus);
  ASSERT_EQ(picker->selection(), QStringLiteral("rule"));
  routes.json("POST /v1/prefs", R"({"nodes":[{"tag":"a"}],"selected":"","mode":"global"})");
  const int before = mark();
  QTest::keyClick(picker, Qt::Key_Left);
  settle();
  EXPECT_TRUE(since(before).isEmpty());
  QTest::keyClick(picker, Qt::Key_Right);
  settle();
  EXPECT_TRUE(since(before).contains(QStringLiteral("POST /v1/prefs")));
  EXPECT_EQ(picker->selection(), QStringLiteral("global"));
}

TEST_F(ShellBehaviour, ConnectionCardHalvesShareTheWidthWhateverTheTexts) {
  signIn();
  ConnectionCard card(*model);
  card.resize(720, card.sizeHint().height());
  card.layout()->activate();
  const QRect plan = card.planBox()->geometry();
  EXPECT_LE(std::abs(card.leftHalf()->width() - plan.width()), 1);
  EXPECT_EQ(card.shownNode(), QStringLiteral("自动选择 · 优先使用低延迟节点"));

  // A short node name and a longer state word leave the plan box where it is.
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"Frankfurt"}],"selected":"Frankfurt","mode":"rule"})");
  routes.json("GET /v1/status", R"({"state":"running"})");
  advance(2000);
  EXPECT_EQ(card.shownNode(), QStringLiteral("Frankfurt"));
  const int height = card.heightForWidth(720);
  L::apply(QStringLiteral("en"));
  card.refresh();
  card.layout()->activate();
  card.leftHalf()->layout()->activate();
  EXPECT_EQ(card.planBox()->geometry(), plan);
  // A long word keeps to its line, and the card to its height.
  EXPECT_EQ(card.stateWord()->shown().lines.size(), 1);
  EXPECT_FALSE(card.stateWord()->shown().cut);
  EXPECT_EQ(card.heightForWidth(720), height);
  L::apply(QStringLiteral("zh"));
}

TEST_F(ShellBehaviour, EveryStateWordFitsTheNarrowestWindowInEnglish) {
  L::apply(QStringLiteral("en"));
  RootView root(*model);
  ConnectionCard* card = narrowestCard(root);
  ASSERT_NE(card, nullptr);
  FittedText* word = card->stateWord();
  for (const bool busy : {false, true}) {
    for (const bool connected : {false, true}) {
      word->setText(ConnectionCard::stateText(busy, connected));
      EXPECT_FALSE(word->shown().cut) << word->text().toStdString();
      EXPECT_EQ(word->shown().lines, QStringList{word->text()});
    }
  }
  L::apply(QStringLiteral("zh"));
}

// The line under the state word is read whole in the narrowest window, in
// every language: what does not fit on one line goes on to the next, and
// for the automatic choice's line the card stays as tall as with a short
// node name.
TEST_F(ShellBehaviour, TheNodeLineIsWholeInTheNarrowestWindowInEveryLanguage) {
  RootView root(*model);
  ConnectionCard* shown = narrowestCard(root);
  ASSERT_NE(shown, nullptr);
  ConnectionCard& card = *shown;
  TextLabel* line = card.nodeText();
  const char* const texts[] = {"自动选择 · 优先使用低延迟节点", "开通有效套餐并同步节点后即可连接",
                               "续费或重置流量后即可恢复连接"};
  for (const char* language : {"zh", "zh-Hant", "en", "ja"}) {
    L::apply(QString::fromLatin1(language));
    line->setText(QStringLiteral("Frankfurt"));
    settle();
    const int oneLine = card.height();
    for (const char* text : texts) {
      const QString shown = L::translate(QString::fromUtf8(text));
      SCOPED_TRACE(shown.toStdString());
      line->setText(shown);
      settle();
      ASSERT_GT(line->width(), 0);
      const auto letters = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\s")));
      };
      EXPECT_EQ(letters(line->shownText()), letters(shown))
          << "shown: " << line->shownText().toStdString();
      EXPECT_LE(line->heightForWidth(line->width()), line->height());
      EXPECT_EQ(line->visibleRegion().boundingRect(), line->rect()) << "cut off by the card";
      if (text == texts[0]) EXPECT_EQ(card.height(), oneLine);
    }
  }
  L::apply(QStringLiteral("zh"));
}

// An installed font whose digits differ in width, the case tabular digits are for.
std::optional<QString> proportionalDigitsFamily() {
  for (const QString& family : QFontDatabase::families()) {
    const QFontMetricsF metrics{QFont(family)};
    if (metrics.horizontalAdvance(u'1') != metrics.horizontalAdvance(u'8')) return family;
  }
  return std::nullopt;
}

TEST_F(ShellBehaviour, RatesAndLatenciesKeepTheirWidthAsDigitsChange) {
  const std::optional<QString> family = proportionalDigitsFamily();
  if (!family) GTEST_SKIP() << "every installed font has tabular digits";
  const QFont before = QApplication::font();
  QApplication::setFont(QFont(*family));

  // Every digit takes the same cell.
  const QFont rateFont = Paint::font(13, QFont::DemiBold);
  const double one = Paint::tabularWidth(rateFont, QStringLiteral("111.1"));
  for (const char* number : {"888.8", "100.0", "999.9", "707.4"}) {
    EXPECT_DOUBLE_EQ(Paint::tabularWidth(rateFont, QString::fromLatin1(number)), one) << number;
  }
  const QFont latencyFont = Paint::font(12, QFont::Medium);
  EXPECT_DOUBLE_EQ(Paint::tabularWidth(latencyFont, QStringLiteral("11 ms")),
                   Paint::tabularWidth(latencyFont, QStringLiteral("85 ms")));
  // Text around the digits keeps its own width.
  EXPECT_GT(Paint::tabularWidth(latencyFont, QStringLiteral("85 ms")),
            Paint::tabularWidth(latencyFont, QStringLiteral("85")));

  // The card's rate number asks for the same width for any digits.
  signIn();
  {
    ConnectionCard card(*model);
    TextLine* number = card.downRateNumber();
    number->setText(QStringLiteral("1.1"));
    const int narrowest = number->sizeHint().width();
    for (const char* digits : {"8.8", "4.0", "0.7"}) {
      number->setText(QString::fromLatin1(digits));
      EXPECT_EQ(number->sizeHint().width(), narrowest) << digits;
    }
  }
  QApplication::setFont(before);
}

// A rate drawn from its kept glyphs shows exactly what shaping each digit
// anew shows, the first time and again from the kept glyphs.
TEST_F(ShellBehaviour, ARateNumberDrawsWhatItsDigitsShapedAnewDraw) {
  auto* number = new TextLine(13, QFont::DemiBold, [] { return QColor(Qt::black); });
  number->setTabularDigits(true);
  number->setBackground([] { return QColor(Qt::white); });
  number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  number->setFixedSize(120, 24);
  const QFont font = Paint::font(13, QFont::DemiBold);
  for (int round = 0; round < 2; ++round) {
    for (const char* digits : {"676", "1,234.5", "0.7", "180"}) {
      const QString text = QString::fromLatin1(digits);
      number->setText(text);
      const QImage shown = number->grab().toImage();
      QImage expected(shown.size(), shown.format());
      expected.setDevicePixelRatio(shown.devicePixelRatio());
      expected.fill(Qt::white);
      QPainter p(&expected);
      p.setRenderHint(QPainter::TextAntialiasing);
      p.setFont(font);
      p.setPen(Qt::black);
      Paint::drawTabular(p, number->contentsRect(), Qt::AlignRight | Qt::AlignVCenter, text);
      p.end();
      EXPECT_EQ(shown, expected) << digits << " round " << round;
    }
  }
  delete number;
}

// A rate changes every second while connected: new digits of the same width
// repaint the number and ask nothing of the layouts above it.
TEST_F(ShellBehaviour, ATextLineOfTheSameWidthAsksForNoLayoutPass) {
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  auto* number = new TextLine(13, QFont::DemiBold, Theme::text);
  number->setTabularDigits(true);
  column->addWidget(number);
  number->setText(QStringLiteral("1.1"));
  holder.show();
  settle();
  struct Counter : QObject {
    int layouts = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::LayoutRequest) ++layouts;
      return false;
    }
  } counter;
  holder.installEventFilter(&counter);
  for (const char* digits : {"8.8", "4.0", "0.7"}) number->setText(QString::fromLatin1(digits));
  settle();
  EXPECT_EQ(counter.layouts, 0);
  EXPECT_EQ(number->text(), QStringLiteral("0.7"));
  number->setText(QStringLiteral("10.7"));
  settle();
  EXPECT_EQ(counter.layouts, 1) << "wider: the layout makes room";
}

TEST_F(ShellBehaviour, NodeRowTooltipReadsAsTheNodeName) {
  NodeRow row(*model, NodeRow::Data{.tag = QStringLiteral("a"), .title = QStringLiteral("A & B")});
  EXPECT_EQ(UiTest::shownToolTip(row.toolTip()), QStringLiteral("A & B"));
  const QString hostile = QStringLiteral("<b>HK</b> & <img src=\"x.png\"> ") + QString::number(getpid());
  row.setData(NodeRow::Data{.tag = QStringLiteral("a"), .title = hostile});
  EXPECT_EQ(UiTest::shownToolTip(row.toolTip()), hostile);
}

TEST_F(ShellBehaviour, NodeGridLeadsWithTheAutomaticCellInTwoColumns) {
  signIn();
  NodesArea area(*model);
  area.resize(700, 400);
  area.show();
  settle();
  ASSERT_FALSE(area.shownEmpty());
  const QList<NodeRow*> rows = area.rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[1]->geometry().left(), rows[0]->geometry().right() + 1);
  EXPECT_EQ(rows[2]->geometry().top(), rows[0]->geometry().bottom() + 1);
  EXPECT_EQ(rows[0]->data().tag, QString());
  EXPECT_EQ(rows[0]->data().title, QStringLiteral("自动选择"));
  EXPECT_EQ(rows[0]->data().sub, QStringLiteral("自动连接低延迟节点"));
  EXPECT_EQ(rows[0]->data().column, 0);
  EXPECT_EQ(rows[1]->data().title, QStringLiteral("Tokyo 01"));
  EXPECT_EQ(rows[1]->data().column, 1);
  EXPECT_EQ(rows[1]->data().latency, QStringLiteral("85 ms"));
  EXPECT_EQ(rows[2]->data().latency, QStringLiteral("超时"));
  EXPECT_EQ(rows[2]->data().column, 0);
  EXPECT_EQ(rows[3]->data().region, QString());
  EXPECT_EQ(rows[3]->data().latency, QString());
  EXPECT_TRUE(rows[0]->chosen());
  // Below the last row the list shows the colour it shows under its rows.
  const QImage shot = area.grab().toImage();
  const QPoint underARow = rows[1]->mapTo(&area, QPoint(rows[1]->width() / 2, 4));
  const QPoint belowTheRows = rows[3]->mapTo(&area, QPoint(rows[3]->width() / 2, 60 + 40));
  ASSERT_LT(belowTheRows.y(), area.height() - 20);
  EXPECT_EQ(shot.pixelColor(belowTheRows), shot.pixelColor(underARow));
  EXPECT_EQ(NodeRow::latencyColour(QStringLiteral("超时")), Theme::danger());
  EXPECT_EQ(NodeRow::latencyColour(QStringLiteral("测试中")), Theme::faint());
  EXPECT_EQ(NodeRow::latencyColour(QStringLiteral("85 ms")), Theme::good());

  // Tapping the chosen cell does nothing; another cell chooses it.
  routes.json("POST /v1/prefs", R"({"nodes":[{"tag":"Singapore"}],"selected":"Singapore","mode":"rule"})");
  int before = mark();
  rows[0]->click();
  settle();
  EXPECT_TRUE(since(before).isEmpty());
  rows[2]->click();
  settle();
  EXPECT_TRUE(since(before).contains(QStringLiteral("POST /v1/prefs")));
}

// A list of `count` nodes "node-0" … in the core's order, rotated by `shift`.
QByteArray manyNodes(int count, int shift, const char* selected) {
  QByteArray json = QByteArray(R"({"selected":")") + selected + R"(","mode":"rule","nodes":[)";
  for (int k = 0; k < count; ++k) {
    if (k) json += ',';
    json += R"({"tag":"node-)" + QByteArray::number((k + shift) % count) + R"(","region":"JP"})";
  }
  return json + "]}";
}

// A menu over a long node list holds runs of neighbouring nodes in place of
// the nodes, and runs of runs past the square of its bound.
TEST(AppDelegateNodeRuns, SplitALongListSoThatNoMenuHoldsMoreThanItsBound) {
  using Runs = QList<std::pair<qsizetype, qsizetype>>;
  const struct {
    qsizetype begin, end, most;
    Runs runs;
  } cases[] = {
      {0, 0, 4, {}},
      {0, 4, 4, {}},
      {0, 5, 4, {{0, 4}, {4, 5}}},
      {0, 16, 4, {{0, 4}, {4, 8}, {8, 12}, {12, 16}}},
      {0, 17, 4, {{0, 16}, {16, 17}}},
      {16, 33, 4, {{16, 32}, {32, 33}}},
      {0, 65, 4, {{0, 64}, {64, 65}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppDelegate::nodeRuns(c.begin, c.end, c.most), c.runs)
        << c.begin << ".." << c.end << " by " << c.most;
  }
  const Runs runs = AppDelegate::nodeRuns(0, 20000);
  ASSERT_EQ(runs.size(), 20000 / AppDelegate::kNodesPerMenu);
  const std::pair<qsizetype, qsizetype> first{0, AppDelegate::kNodesPerMenu};
  EXPECT_EQ(runs.front(), first);
  EXPECT_EQ(runs.back().second, 20000);
}

// Every node stays one choice away in a long list: the node submenu holds
// runs of nodes, each named by its first and last node and filled as it
// opens; the run that holds the chosen node is checked, and so is the node
// in it, and both follow a new choice.
TEST_F(ShellBehaviour, TrayNodeSubmenuOfALongListHoldsRunsOfNodes) {
  const qsizetype most = AppDelegate::kNodesPerMenu;
  const int count = int(2 * most + 3);
  const QString chosen = QStringLiteral("node-") + QString::number(2 * most + 1);
  routes.json("GET /v1/nodes", manyNodes(count, 0, chosen.toUtf8().constData()));
  AppDelegate& app = delegate(true);
  settleUntil([&app] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* tray = app.statusMenu();
  emit tray->aboutToShow();
  QMenu* nodes = openedNodeMenu(tray);
  ASSERT_NE(nodes, nullptr);
  const auto name = [](qsizetype i) { return QStringLiteral("node-") + QString::number(i); };
  EXPECT_EQ(titles(nodes), (QStringList{QStringLiteral("自动选择"), QStringLiteral("-"),
                                        name(0) + QStringLiteral(" – ") + name(most - 1),
                                        name(most) + QStringLiteral(" – ") + name(2 * most - 1),
                                        name(2 * most) + QStringLiteral(" – ") + name(count - 1)}));
  const QList<QAction*> entries = nodes->actions();
  EXPECT_FALSE(entries[0]->isChecked());
  QStringList tags;
  QStringList checked;
  for (int run = 2; run < entries.size(); ++run) {
    QAction* entry = entries[run];
    ASSERT_NE(entry->menu(), nullptr);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->isChecked(), run == 4) << entry->text().toStdString();
    // Marked as a choice, so the runs not holding it show no box.
    EXPECT_TRUE(entry->actionGroup() && entry->actionGroup()->isExclusive());
    EXPECT_TRUE(entry->menu()->isEmpty()) << "filled only as it opens";
    emit entry->menu()->aboutToShow();
    EXPECT_LE(entry->menu()->actions().size(), most);
    for (QAction* item : entry->menu()->actions()) {
      tags << item->data().toString();
      if (item->isChecked()) checked << item->data().toString();
      EXPECT_TRUE(item->isEnabled());
      EXPECT_TRUE(item->actionGroup() && item->actionGroup()->isExclusive());
    }
  }
  QStringList all;
  for (int i = 0; i < count; ++i) all << name(i);
  EXPECT_EQ(tags, all);
  EXPECT_EQ(checked, QStringList{chosen});

  // Another choice moves both marks, in the runs opened and those not.
  NodeList list = app.model()->nodes();
  list.selected = name(3);
  app.model()->setNodes(list);
  emit tray->aboutToShow();
  ASSERT_EQ(openedNodeMenu(tray), nodes);
  EXPECT_TRUE(entries[2]->isChecked());
  EXPECT_FALSE(entries[4]->isChecked());
  EXPECT_TRUE(byKind(entries[2]->menu(), QStringLiteral("pickNode"), name(3))->isChecked());
  EXPECT_FALSE(byKind(entries[4]->menu(), QStringLiteral("pickNode"), chosen)->isChecked());
  EXPECT_EQ(byKind(tray, QStringLiteral("nodes"))->text(), QStringLiteral("节点：") + name(3));

  // A node in a run chooses it.
  routes.json("POST /v1/prefs", manyNodes(count, 0, "node-4"));
  const int before = mark();
  byKind(entries[2]->menu(), QStringLiteral("pickNode"), name(4))->trigger();
  settle();
  EXPECT_TRUE(since(before).contains(QStringLiteral("POST /v1/prefs")));
}

TEST_F(ShellBehaviour, TrayNodeRunScrollsInOneColumnNoTallerThanTheScreen) {
  const qsizetype most = AppDelegate::kNodesPerMenu;
  routes.json("GET /v1/nodes", manyNodes(int(2 * most), 0, "node-3"));
  AppDelegate& app = delegate(true);
  settleUntil([&app] { return app.model()->phase() == Phase::main; });
  ASSERT_EQ(app.model()->phase(), Phase::main);
  QMenu* tray = app.statusMenu();
  tray->popup(QPoint(0, 0));
  settle();
  QMenu* nodes = openedNodeMenu(tray);
  ASSERT_NE(nodes, nullptr);
  nodes->popup(QPoint(0, 0));
  settle();
  ASSERT_GE(nodes->actions().size(), 3);
  QMenu* run = nodes->actions()[2]->menu();
  ASSERT_NE(run, nullptr);
  run->popup(QPoint(0, 0));
  settle();
  ASSERT_EQ(run->actions().size(), most);
  // Spread into columns, a run of a few hundred nodes covers the screen.
  const QRect screen = run->screen()->availableGeometry();
  for (QMenu* menu : {nodes, run}) {
    EXPECT_TRUE(menu->isVisible());
    EXPECT_LE(menu->height(), screen.height());
    EXPECT_LT(menu->width(), screen.width() / 3);
  }
  run->hide();
  nodes->hide();
  tray->hide();
  settle();
}

// Opened from the keyboard, the node submenu starts on the chosen node, or
// in a long list on the run that holds it, and that run on the chosen node;
// the run does not open by itself. Nothing chosen: on the automatic choice.
TEST_F(ShellBehaviour, TrayNodeMenusOpenOnTheChosenNodeFromTheKeyboard) {
  const qsizetype most = AppDelegate::kNodesPerMenu;
  const struct {
    const char* what;
    int count;
    int chosen;  // -1: the automatic choice
    QString nodeMenuOn;
    QString runOn;  // empty: the list has no runs
  } cases[] = {
      {"a short list", 5, 3, QStringLiteral("node-3"), QString()},
      {"a short list, automatic", 5, -1, QStringLiteral("自动选择"), QString()},
      {"a long list", int(2 * most + 3), int(most + 7),
       QStringLiteral("node-") + QString::number(most) + QStringLiteral(" – node-") +
           QString::number(2 * most - 1),
       QStringLiteral("node-") + QString::number(most + 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray chosen = c.chosen < 0 ? QByteArray() : "node-" + QByteArray::number(c.chosen);
    routes.json("GET /v1/nodes", manyNodes(c.count, 0, chosen.constData()));
    AppDelegate& app = delegate(true);
    settleUntil([&app, &c] {
      return app.model()->nodes().nodes && app.model()->nodes().nodes->size() == c.count;
    });
    QMenu* tray = app.statusMenu();
    tray->popup(QPoint(0, 0));
    settle();
    // The keyboard on the item above the node item, then down to it and in.
    tray->setActiveAction(byKind(tray, QStringLiteral("toggleConnect")));
    QTest::keyClick(tray, Qt::Key_Down);
    QAction* nodesItem = byKind(tray, QStringLiteral("nodes"));
    ASSERT_EQ(tray->activeAction(), nodesItem);
    QTest::keyClick(tray, Qt::Key_Right);
    QMenu* nodes = nodesItem->menu();
    ASSERT_TRUE(nodes->isVisible());
    ASSERT_NE(nodes->activeAction(), nullptr);
    const QString active = nodes->activeAction()->text().section(u'\t', 0, 0);
    EXPECT_EQ(active, c.nodeMenuOn);
    if (!c.runOn.isEmpty()) {
      QMenu* run = nodes->activeAction()->menu();
      ASSERT_NE(run, nullptr);
      EXPECT_FALSE(run->isVisible()) << "a run opens when asked, not as the submenu opens";
      QTest::keyClick(nodes, Qt::Key_Right);
      ASSERT_TRUE(run->isVisible());
      ASSERT_NE(run->activeAction(), nullptr);
      EXPECT_EQ(run->activeAction()->data().toString(), c.runOn);
      run->hide();
    }
    nodes->hide();
    tray->hide();
    settle();
    delegate_.reset();
    settle();
    delegateModel_.reset();
  }
}

TEST_F(ShellBehaviour, LongNodeListHoldsWidgetsOnlyForTheCellsInSight) {
  routes.json("GET /v1/nodes", manyNodes(2000, 0, "node-5"));
  signIn();
  // Rows partly in sight at either edge, and one more row on each side.
  const int mostRows = 400 / 60 + 2 + 2;
  NodesArea area(*model);
  area.resize(700, 400);
  area.show();
  settle();
  ASSERT_FALSE(area.shownEmpty());
  NodeGrid* grid = area.grid();
  EXPECT_EQ(grid->count(), 2001);
  EXPECT_EQ(grid->height(), 1001 * 60);
  const QList<NodeRow*> top = area.rows();
  ASSERT_FALSE(top.isEmpty());
  EXPECT_LE(top.size(), 2 * mostRows);
  EXPECT_EQ(top[0]->data().tag, QString());
  EXPECT_FALSE(top[0]->chosen());
  EXPECT_EQ(top[6]->data().tag, QStringLiteral("node-5"));
  EXPECT_TRUE(top[6]->chosen());

  // The pointer rests on a cell; scrolling brings another cell under it, and
  // only that one shows the pointer over it.
  QScrollBar* bar = area.findChild<QScrollArea*>()->verticalScrollBar();
  QCursor::setPos(grid->mapToGlobal(grid->cellRect(5).center()));
  settle();
  ASSERT_TRUE(top[5]->hovered());
  bar->setValue(3 * 60 + 20);
  settle();
  const QPoint pointer = grid->mapFromGlobal(QCursor::pos());
  int hovered = 0;
  for (NodeRow* row : area.rows()) {
    EXPECT_EQ(row->hovered(), row->geometry().contains(pointer)) << row->data().tag.toStdString();
    hovered += row->hovered() ? 1 : 0;
  }
  EXPECT_EQ(hovered, 1);

  // Scrolling through the whole list reuses the same few widgets.
  for (int value = 0; value <= bar->maximum(); value += 997) {
    bar->setValue(value);
    settle();
  }
  bar->setValue(bar->maximum());
  settle();
  // One more, hidden, measures the rows' height.
  EXPECT_LE(grid->findChildren<NodeRow*>().size(), 2 * mostRows + 1);
  const QList<NodeRow*> bottom = area.rows();
  ASSERT_FALSE(bottom.isEmpty());
  NodeRow* last = bottom.last();
  EXPECT_EQ(last->data().tag, QStringLiteral("node-1999"));
  EXPECT_EQ(last->data().column, 0);
  EXPECT_EQ(last->geometry(), grid->cellRect(2000));
  EXPECT_TRUE(last->isVisible());
  const QRect inView(QPoint(0, bar->value()), area.findChild<QScrollArea*>()->viewport()->size());
  EXPECT_TRUE(inView.intersects(last->geometry()));

  // A list in a new order refills the same widgets in place.
  NodeList reordered = model->nodes();
  std::reverse(reordered.nodes->begin(), reordered.nodes->end());
  model->setNodes(reordered);
  const QList<NodeRow*> refilled = area.rows();
  EXPECT_EQ(refilled, bottom);
  EXPECT_EQ(refilled.last()->data().tag, QStringLiteral("node-0"));

  // The cell in sight chooses its own node.
  routes.json("POST /v1/prefs", manyNodes(2000, 0, "node-0"));
  refilled.last()->click();
  settle();
  bool sent = false;
  for (const RecordedRequest& r : recorded()) {
    if (r.target == QStringLiteral("/v1/prefs")) sent = r.body.contains("\"node-0\"");
  }
  EXPECT_TRUE(sent);
}

// The node list in an active window after a button, for the keyboard.
struct NodesWindow {
  explicit NodesWindow(AppModel& model) {
    auto* column = new QVBoxLayout(&window);
    before = new QPushButton(QStringLiteral("before"));
    column->addWidget(before);
    area = new NodesArea(model);
    column->addWidget(area);
    window.resize(700, 400);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // Once the window is active, Tab from the button reaches the grid.
  void tabIntoTheGrid() {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), area->grid());
  }

  QWidget window;
  QPushButton* before;
  NodesArea* area;
};

// From the keyboard: Tab reaches the grid as one stop, the arrows move the
// current cell (scrolled into sight, widgets reused), and Space or Return
// chooses its node. The row of the current cell draws the ring while the
// keyboard is in use.
TEST_F(ShellBehaviour, NodeGridIsChosenFromTheKeyboard) {
  routes.json("GET /v1/nodes", manyNodes(200, 0, "node-5"));
  signIn();
  NodesWindow nodes(*model);
  ASSERT_NO_FATAL_FAILURE(nodes.tabIntoTheGrid());
  QPushButton* before = nodes.before;
  NodesArea* area = nodes.area;
  NodeGrid* grid = area->grid();
  EXPECT_TRUE(FocusRing::keyboardMode());
  // The keyboard starts on the chosen node, in sight (the automatic cell first).
  EXPECT_EQ(grid->currentIndex(), 6);
  EXPECT_TRUE(grid->ringAt(6));
  EXPECT_FALSE(grid->ringAt(0));

  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->currentIndex(), 7);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex(), 9);
  QTest::keyClick(grid, Qt::Key_Home);
  EXPECT_EQ(grid->currentIndex(), 0);
  QTest::keyClick(grid, Qt::Key_End);
  settle();
  EXPECT_EQ(grid->currentIndex(), 200);
  const QList<NodeRow*> rows = area->rows();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(grid->cellAt(200), rows.last());
  EXPECT_TRUE(rows.last()->visibleRegion().boundingRect().height() > 0);

  routes.json("POST /v1/prefs", manyNodes(200, 0, "node-199"));
  QTest::keyClick(grid, Qt::Key_Space);
  settle();
  bool sent = false;
  for (const RecordedRequest& r : recorded()) {
    if (r.target == QStringLiteral("/v1/prefs")) sent = r.body.contains("\"node-199\"");
  }
  EXPECT_TRUE(sent);

  // A click puts the keyboard's ring away.
  QTest::mouseClick(before, Qt::LeftButton);
  EXPECT_FALSE(FocusRing::keyboardMode());
  EXPECT_FALSE(grid->ringAt(grid->currentIndex()));
}

// The node list is the core's to order: a new list keeps the view, and the
// keyboard's current cell keeps its place with the ring, which the grid draws
// inside the row's edge.
TEST_F(ShellBehaviour, NodeGridKeepsItsViewAndCurrentCellAcrossANewList) {
  routes.json("GET /v1/nodes", manyNodes(200, 0, "node-5"));
  signIn();
  NodesWindow nodes(*model);
  ASSERT_NO_FATAL_FAILURE(nodes.tabIntoTheGrid());
  NodeGrid* grid = nodes.area->grid();
  for (int page = 0; page < 2; ++page) QTest::keyClick(grid, Qt::Key_PageDown);
  settle();
  const qsizetype current = grid->currentIndex();
  ASSERT_GT(current, 6);
  QScrollBar* bar = nodes.area->findChild<QScrollArea*>()->verticalScrollBar();
  const int value = bar->value();
  ASSERT_GT(value, 0);
  const QList<NodeRow*> rows = nodes.area->rows();

  NodeList rotated = model->nodes();
  std::rotate(rotated.nodes->begin(), rotated.nodes->begin() + 3, rotated.nodes->end());
  model->setNodes(rotated);
  settle();
  EXPECT_EQ(bar->value(), value);
  EXPECT_EQ(grid->currentIndex(), current);
  EXPECT_EQ(nodes.area->rows(), rows) << "each place keeps its row";
  EXPECT_EQ(grid->cellAt(current)->data().tag, rotated.nodes->at(current - 1).tag);
  ASSERT_TRUE(grid->ringAt(current));
  const QRect cell = grid->cellRect(current);
  const QImage shot = grid->grab(cell).toImage();
  EXPECT_EQ(shot.pixelColor(4, cell.height() / 2), Theme::focusRing()) << "3 inside the edge";
  EXPECT_NE(shot.pixelColor(1, cell.height() / 2), Theme::focusRing());
}

TEST(NodesAreaEmpty, StateTable) {
  NodeList none;
  NodeList full;
  full.nodes = QList<NodeMeta>{NodeMeta{QStringLiteral("a")}};
  NodeList updating;
  updating.updating = true;
  NodeList failed;
  failed.last_error = QStringLiteral("boom");

  struct Case {
    bool connected;
    const char* state;
    NodeList list;
    bool loaded;
    bool tooLarge;
    std::optional<QString> title;
    std::optional<QString> action;
  } const cases[] = {
      {false, "none", full, true, false, QStringLiteral("尚未开通套餐"),
       QStringLiteral("前往购买")},
      {false, "expired", full, true, false, QStringLiteral("套餐已到期"),
       QStringLiteral("续费套餐")},
      {false, "exhausted", full, true, false, QStringLiteral("本周期流量已用尽"),
       QStringLiteral("续费套餐")},
      {true, "none", full, true, false, std::nullopt, std::nullopt},
      {false, "ok", updating, true, false, QStringLiteral("正在同步节点…"), std::nullopt},
      {false, "ok", none, false, false, QStringLiteral("正在同步节点…"), std::nullopt},
      {false, "ok", none, true, false, QStringLiteral("节点同步失败"), QStringLiteral("重新同步")},
      // Too large: its own words, and no sync offered that would fail the same.
      {false, "ok", none, true, true, QStringLiteral("节点过多"), std::nullopt},
      {true, "ok", none, true, true, QStringLiteral("节点过多"), std::nullopt},
      {false, "ok", updating, true, true, QStringLiteral("正在同步节点…"), std::nullopt},
      {false, "none", none, true, true, QStringLiteral("尚未开通套餐"), QStringLiteral("前往购买")},
  };
  for (const Case& c : cases) {
    const auto empty =
        NodesArea::empty(c.connected, QString::fromLatin1(c.state), c.list, c.loaded, c.tooLarge);
    EXPECT_EQ(empty.has_value(), c.title.has_value()) << c.state;
    if (!empty || !c.title) continue;
    EXPECT_EQ(empty->title, *c.title);
    EXPECT_EQ(empty->action, c.action);
  }
  EXPECT_EQ(NodesArea::empty(false, QStringLiteral("ok"), none, true, false)->text,
            QStringLiteral("还没有节点，请更新节点。"));
  EXPECT_EQ(NodesArea::empty(false, QStringLiteral("ok"), failed, true, false)->text,
            QStringLiteral("boom"));
  EXPECT_EQ(NodesArea::empty(false, QStringLiteral("ok"), updating, true, false)->text,
            QStringLiteral("稍等片刻。"));
  EXPECT_EQ(NodesArea::empty(false, QStringLiteral("ok"), none, true, true)->text,
            QStringLiteral("节点列表太大，无法在这里显示。"));
}

TEST(NodesAreaLabels, LatencyAndAutomaticCell) {
  NodeList list;
  list.latency = QMap<QString, qint64>{{QStringLiteral("a"), 85}, {QStringLiteral("b"), -1}};
  EXPECT_EQ(NodesArea::latencyLabel(QStringLiteral("a"), list), QStringLiteral("85 ms"));
  EXPECT_EQ(NodesArea::latencyLabel(QStringLiteral("b"), list), QStringLiteral("超时"));
  EXPECT_EQ(NodesArea::latencyLabel(QStringLiteral("c"), list), QString());
  list.testing = true;
  EXPECT_EQ(NodesArea::latencyLabel(QStringLiteral("c"), list), QStringLiteral("测试中"));
  const NodeMeta pick{QStringLiteral("b")};
  EXPECT_EQ(NodesArea::autoLatency(pick, list), QString());
  EXPECT_EQ(NodesArea::autoLatency(NodeMeta{QStringLiteral("a")}, list), QStringLiteral("85 ms"));
  EXPECT_EQ(NodesArea::autoSubtitle(NodeMeta{QStringLiteral("🇯🇵 Tokyo")}, list), QStringLiteral("最低延迟：Tokyo"));
  list.auto_testing = true;
  EXPECT_EQ(NodesArea::autoSubtitle(std::nullopt, list), QStringLiteral("测试中"));
}

TEST_F(ShellBehaviour, NodesHeaderButtonsFollowTheList) {
  signIn();
  NodesHeader header(*model);
  EXPECT_EQ(header.shownCount(), QStringLiteral("3"));
  EXPECT_TRUE(header.updateButton()->isEnabled());
  EXPECT_TRUE(header.latencyButton()->isEnabled());
  NodeList list = model->nodes();
  list.updating = true;
  list.testing = true;
  model->setNodes(list);
  EXPECT_EQ(header.updateButton()->text(), QStringLiteral("正在更新…"));
  EXPECT_FALSE(Busy::pressable(header.updateButton()));
  EXPECT_EQ(header.latencyButton()->text(), QStringLiteral("测速中…"));
  EXPECT_FALSE(Busy::pressable(header.latencyButton()));
  NodeList empty;
  model->setNodes(empty);
  EXPECT_EQ(header.shownCount(), QStringLiteral("0"));
  EXPECT_FALSE(header.latencyButton()->isEnabled()) << "no node to test";
  EXPECT_TRUE(Busy::pressable(header.updateButton()));
}

// The home screen's node area and header on a node list over the core
// link's reply cap: the area says so in its own words with no sync to
// retry, and no node of the list held before stays on screen.
TEST_F(ShellBehaviour, ANodeListOverTheCapSaysTooLargeInTheNodeArea) {
  signIn();
  NodesArea area(*model);
  NodesHeader header(*model);
  area.resize(700, 400);
  area.show();
  header.show();
  settle();
  ASSERT_FALSE(area.shownEmpty());
  routes.set("GET /v1/nodes", overTheCap());
  advance(1000);
  advance(1000);
  settle();
  ASSERT_TRUE(model->nodesTooLarge());
  ASSERT_TRUE(area.shownEmpty());
  EXPECT_EQ(area.shownEmpty()->title, QStringLiteral("节点过多"));
  EXPECT_EQ(area.shownEmpty()->text, QStringLiteral("节点列表太大，无法在这里显示。"));
  EXPECT_FALSE(area.emptyButton()->isVisibleTo(&area)) << "no retry that cannot succeed";
  EXPECT_FALSE(area.grid()->isVisibleTo(&area));
  EXPECT_EQ(header.shownCount(), QString()) << "no count of a list it could not read";
  EXPECT_TRUE(header.updateButton()->isEnabled());
  EXPECT_TRUE(header.latencyButton()->isEnabled()) << "the core still tests its nodes";

  // With no button, the state is the keyboard's stop while a reader listens
  // and says both its lines to it; once a list comes, the focus goes on to it.
  QWidget* panel = area.emptyPanel();
  EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus) << "no dead stop for a sighted user";
  Accessibility::listenForTesting([](QAccessibleEvent*) {});
  struct Quiet {
    ~Quiet() { Accessibility::listenForTesting({}); }
  } quiet;
  EXPECT_EQ(panel->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(panel->accessibleName(),
            SpokenText::join(
                {QStringLiteral("节点过多"), QStringLiteral("节点列表太大，无法在这里显示。")}));
  QApplication::setActiveWindow(&area);
  panel->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(panel->hasFocus());
  NodeList list;
  NodeMeta node;
  node.tag = QStringLiteral("node-1");
  list.nodes = QList<NodeMeta>{node};
  model->setNodes(list);
  settle();
  ASSERT_FALSE(area.shownEmpty());
  EXPECT_TRUE(area.grid()->hasFocus());
}

TEST(PlanBoxText, NamesDatesAndRatio) {
  EXPECT_EQ(PlanBox::planName(std::nullopt, std::nullopt), QStringLiteral("正在获取套餐…"));
  EXPECT_EQ(PlanBox::planName(std::nullopt, QStringLiteral("x")), QStringLiteral("套餐信息暂不可用"));
  Account a;
  a.state = QStringLiteral("none");
  EXPECT_EQ(PlanBox::planName(a, std::nullopt), QStringLiteral("尚未开通套餐"));
  EXPECT_EQ(PlanBox::renewTitle(a), QStringLiteral("选购套餐"));
  EXPECT_EQ(PlanBox::dates(a, std::nullopt), QStringLiteral("选购后即可连接全部节点"));
  a.state = QStringLiteral("ok");
  a.plan_name = QStringLiteral("<br>  ");
  EXPECT_EQ(PlanBox::planName(a, std::nullopt), QStringLiteral("我的套餐"));
  a.plan_name = QStringLiteral("A&amp;B");
  EXPECT_EQ(PlanBox::planName(a, std::nullopt), QStringLiteral("A&B"));
  EXPECT_EQ(PlanBox::renewTitle(a), QStringLiteral("续费套餐"));
  a.no_renew = true;
  EXPECT_EQ(PlanBox::renewTitle(a), QStringLiteral("更换套餐"));
  a.reset_day = 0;
  EXPECT_EQ(PlanBox::dates(a, std::nullopt), QStringLiteral("长期有效    重置  今天"));
  a.reset_day = 12;
  EXPECT_EQ(PlanBox::dates(a, std::nullopt), QStringLiteral("长期有效    重置  12 天后"));
  a.reset_day.reset();
  EXPECT_EQ(PlanBox::dates(a, std::nullopt), QStringLiteral("长期有效"));
  EXPECT_EQ(PlanBox::dates(std::nullopt, QStringLiteral("err")), QStringLiteral("err"));
  EXPECT_EQ(PlanBox::usedRatio(a), 0);
  a.total = 100;
  a.used = 150;
  EXPECT_DOUBLE_EQ(PlanBox::usedRatio(a), 1.5);
}

TEST(PlanBoxText, TheResetDayGoesUnderTheExpiryRatherThanLoseItsEnd) {
  DatesLine line;
  line.show();
  line.set(QStringLiteral("Expires  2027/01/09"), QStringLiteral("Reset  in 15 days"));
  const QList<TextLine*> parts = line.findChildren<TextLine*>();
  ASSERT_EQ(parts.size(), 2);
  TextLine* resetDay = parts[1];
  const int oneLine = line.sizeHint().width();
  const int lineHeight = line.sizeHint().height();
  line.resize(oneLine, line.heightForWidth(oneLine));
  EXPECT_FALSE(line.stacked());
  EXPECT_EQ(line.height(), lineHeight);
  EXPECT_EQ(resetDay->geometry().top(), 0);

  const int narrow = oneLine - 30;
  line.resize(narrow, line.heightForWidth(narrow));
  EXPECT_TRUE(line.stacked());
  EXPECT_GT(line.height(), lineHeight);
  EXPECT_GT(resetDay->geometry().top(), 0);
  EXPECT_EQ(resetDay->width(), resetDay->sizeHint().width()) << "the reset day shows whole";
  EXPECT_LE(resetDay->geometry().right(), line.width());
  EXPECT_EQ(line.text(), QStringLiteral("Expires  2027/01/09    Reset  in 15 days"));

  // Without a reset day the expiry keeps its one line whatever the width.
  line.set(QStringLiteral("Expires  2027/01/09"), QString());
  EXPECT_EQ(line.heightForWidth(20), lineHeight);
  EXPECT_EQ(line.text(), QStringLiteral("Expires  2027/01/09"));
}

TEST_F(ShellBehaviour, PlanBoxShowsNotesAndActions) {
  signIn();
  PlanBox box(*model);
  EXPECT_TRUE(box.usageShown());
  EXPECT_EQ(box.shownNote(), QString());
  EXPECT_EQ(box.renewButton()->text(), QStringLiteral("续费套餐"));
  EXPECT_FALSE(box.resetButton()->isVisibleTo(&box));
  routes.json("GET /v1/account", R"({"state":"expired","plan_name":"Basic"})");
  run(model->reloadAccount());
  EXPECT_EQ(box.shownNote(), QStringLiteral("已过期"));
  routes.json("GET /v1/account", R"({"state":"none"})");
  run(model->reloadAccount());
  EXPECT_FALSE(box.usageShown());
  box.renewButton()->click();
  EXPECT_EQ(model->page(), Page::store);
}

TEST_F(ShellBehaviour, SidebarNavigatesAndShowsTheFooter) {
  signIn();
  Sidebar bar(*model);
  EXPECT_EQ(bar.items().size(), 5);
  EXPECT_TRUE(bar.items()[0]->selected());
  EXPECT_EQ(bar.shownFooter(), QStringLiteral("Yarvo · 2.1.0"));
  EXPECT_EQ(bar.shownState(), QStringLiteral("未连接"));
  bar.items()[2]->click();
  EXPECT_EQ(model->page(), Page::account);
  EXPECT_TRUE(bar.items()[2]->selected());
  EXPECT_FALSE(bar.items()[0]->selected());
  EXPECT_EQ(Sidebar::footerText(QStringLiteral("X"), Info{}, std::nullopt), QStringLiteral("X · "));
  // The divider sits 6 + 10 below the third item.
  bar.resize(164, 700);
  bar.layout()->activate();
  EXPECT_EQ(bar.divider()->y() - (bar.items()[2]->geometry().bottom() + 1), 16);
}

// A page that gives way to another from within (an order placed, a sub-page
// opened) hands the focus to the new page, so a keyboard user goes on from
// there; a page chosen in the sidebar leaves the focus in the sidebar.
TEST_F(ShellBehaviour, ANewPageTakesTheFocusFromThePageItReplaced) {
  signIn();
  MainView view(*model);
  view.resize(980, 660);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QPushButton* first = nullptr;
  model->push(pageWithButton(QStringLiteral("one"), first));
  ASSERT_NE(first, nullptr);
  first->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), first);
  QPushButton* second = nullptr;
  model->replace(pageWithButton(QStringLiteral("two"), second));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), second);

  SidebarItem* item = view.sidebar()->items().at(2);
  item->setFocus(Qt::TabFocusReason);
  QTest::keyClick(item, Qt::Key_Space);
  EXPECT_NE(view.content()->findChild<QPushButton*>(), second);
  EXPECT_EQ(QApplication::focusWidget(), item);
}

// The new page takes the focus while the old one is still shown: when the
// old one hides, nothing in it holds the focus for Qt to pass on.
TEST_F(ShellBehaviour, TheOldPageHidesOnlyAfterTheNewOneHasTheFocus) {
  signIn();
  MainView view(*model);
  view.resize(980, 660);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QPushButton* first = nullptr;
  model->push(pageWithButton(QStringLiteral("one"), first));
  first->setFocus(Qt::TabFocusReason);
  QPushButton* second = nullptr;
  std::optional<bool> focusedWhenOldHid;
  struct HideWatch : QObject {
    std::function<void()> onHide;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide && onHide) onHide();
      return false;
    }
  } watch;
  watch.onHide = [&] {
    if (!focusedWhenOldHid) focusedWhenOldHid = second && second->hasFocus();
  };
  first->parentWidget()->installEventFilter(&watch);
  model->replace(pageWithButton(QStringLiteral("two"), second));
  ASSERT_TRUE(focusedWhenOldHid.has_value());
  EXPECT_TRUE(*focusedWhenOldHid);
  EXPECT_EQ(QApplication::focusWidget(), second);
  // A page that holds the focus itself while it loads passes it on to its
  // first control at the next Tab, not to the sidebar.
  QPushButton* late = nullptr;
  QWidget* loading = nullptr;
  model->replace([&loading] { return loading = new QWidget; });
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), loading);
  late = new QPushButton(QStringLiteral("late"), loading);
  late->show();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), late);
}

// After signing in, the keyboard starts on the home page's power button: not
// in the sidebar, nor on the page's first control, the notice bell.
TEST_F(ShellBehaviour, SigningInGivesTheFocusToThePowerButton) {
  RootView root(*model);
  MainView* main = signInShown(root);
  ASSERT_NE(main, nullptr);
  const QList<ConnectionCard*> cards = main->content()->findChildren<ConnectionCard*>();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(QApplication::focusWidget(), cards[0]->powerButton());
}

// The power button can be used only once the node list has come: until then
// the first control holds the focus and hands it on to the power button as
// the list comes, unless the user moved on meanwhile.
TEST_F(ShellBehaviour, APowerButtonWaitingForNodesTakesTheFocusWhenTheyCome) {
  for (const bool userMoves : {false, true}) {
    SCOPED_TRACE(userMoves ? "the user moves on first" : "the user waits");
    routes.json("GET /v1/nodes", R"({"nodes":[],"mode":"rule"})");
    RootView root(*model);
    MainView* main = signInShown(root);
    ASSERT_NE(main, nullptr);
    PowerButton* power = main->content()->findChild<ConnectionCard*>()->powerButton();
    ASSERT_FALSE(power->isEnabled());
    QWidget* standIn = QApplication::focusWidget();
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(main->content()->isAncestorOf(standIn));
    if (userMoves) QTest::keyClick(standIn, Qt::Key_Tab);
    QWidget* before = QApplication::focusWidget();
    routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"Tokyo 01","region":"JP"}],"mode":"rule"})");
    advance(2000);
    settle();
    ASSERT_TRUE(power->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), userMoves ? before : power);
    run(model->logout());
    settle();
  }
}

TEST(SidebarName, SizeFollowsTheCharactersAUserSees) {
  struct Case {
    const char* name;
    double size;
  } const cases[] = {
      {"Yarv", 22},
      {"Yarvo", 18},
      {"Yarvo1", 18},
      {"Yarvo12", 15},
      {"e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 22},  // four accented letters, eight code points
      {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"
       "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 22},  // three flags
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" "ABCD", 18},
  };
  for (const Case& c : cases) EXPECT_EQ(Sidebar::nameSize(QString::fromUtf8(c.name)), c.size) << c.name;
}

TEST_F(ShellBehaviour, SidebarNameTakesTwoLinesAndShrinksBeforeItIsCut) {
  const QByteArray name = QByteArray("云").repeated(100000);
  routes.json("GET /v1/hello", R"({"logged_in":true,"app_name":")" + name + R"("})");
  signIn();
  Sidebar bar(*model);
  bar.resize(164, 700);
  bar.layout()->activate();
  const FittedText& text = *bar.nameView();
  EXPECT_EQ(text.pointSize(), 15);
  EXPECT_EQ(text.shown().pt, 12);
  ASSERT_EQ(text.shown().lines.size(), 2);
  EXPECT_TRUE(text.shown().lines.last().endsWith(QChar(0x2026)));
  EXPECT_GE(text.height(), int(2 * text.shown().lineHeight));
  EXPECT_LE(text.geometry().right(), bar.width() - 12);

  // A model change that leaves the name alone keeps what was fitted.
  const TextFit::Result* fitted = &text.shown();
  emit model->changed();
  EXPECT_EQ(&text.shown(), fitted);
}

TEST_F(ShellBehaviour, SubPageReplacesThePageAndBackRebuildsIt) {
  signIn();
  MainView view(*model);
  QWidget* home = view.content();
  EXPECT_NE(qobject_cast<HomeView*>(home), nullptr);
  model->push(PlaceholderPage::factory(L::key("公告")));
  EXPECT_NE(qobject_cast<PlaceholderPage*>(view.content()), nullptr);
  model->back();
  EXPECT_NE(qobject_cast<HomeView*>(view.content()), nullptr);
  model->navigate(Page::store);
  auto* store = qobject_cast<PlaceholderPage*>(view.content());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->title(), QStringLiteral("商店"));
}

TEST_F(ShellBehaviour, APageThatGivesWayHasTheHeapGiveItsMemoryBack) {
  signIn();
  MainView view(*model);
  model->push(PlaceholderPage::factory(L::key("我的订单")));
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"a sub-page left", [this] { model->back(); }},
      {"another page chosen", [this] { model->navigate(Page::store); }},
  };
  for (const Case& c : cases) {
    // The trim asked for before runs first.
    ASSERT_TRUE(waitUntil([] { return !Heap::trimDue(); }, 10'000)) << c.name;
    c.leave();
    EXPECT_TRUE(Heap::trimDue()) << c.name;
  }
}

TEST_F(ShellBehaviour, ASignInThatEndsBuildsNoPageUnderneathItsSubPage) {
  int built = 0;
  model->features.accountPage = [&built]() -> QWidget* {
    ++built;
    return new QWidget;
  };
  for (const bool signOut : {false, true}) {
    signIn();
    MainView view(*model);
    model->navigate(Page::account);
    model->push(PlaceholderPage::factory(L::key("我的订单")));
    model->showDialog([] { return new QWidget; }, 420, false);
    built = 0;
    if (signOut) {
      run(model->logout());
    } else {
      model->showAuth();
    }
    EXPECT_EQ(built, 0) << (signOut ? "sign-out" : "expired sign-in");
    EXPECT_NE(qobject_cast<PlaceholderPage*>(view.content()), nullptr);
  }
}

// --- About and update dialogs ---------------------------------------------------------------

TEST(AboutDialogText, VersionLinksAndSlogan) {
  Info info;
  EXPECT_TRUE(AboutDialog::links(info).isEmpty());
  info.privacy_url = QStringLiteral("https://x/p");
  info.website = QString();
  ASSERT_EQ(AboutDialog::links(info).size(), 1);
  EXPECT_EQ(AboutDialog::links(info)[0].title, QStringLiteral("隐私政策"));
  EXPECT_EQ(AboutDialog::versionLine(info, std::nullopt), QStringLiteral("版本 "));
  info.version_name = QStringLiteral("2.1.0");
  info.version_code = 214;
  EXPECT_EQ(AboutDialog::versionLine(info, std::nullopt), QStringLiteral("版本 2.1.0（214）"));
  Hello hello;
  hello.slogan = QStringLiteral("   ");
  EXPECT_FALSE(AboutDialog::slogan(hello));
  hello.slogan = QStringLiteral("  Go");
  EXPECT_EQ(AboutDialog::slogan(hello), QStringLiteral("  Go"));
}

TEST_F(ShellBehaviour, AboutCheckHandsOverToTheUpdateDialog) {
  signIn();
  model->showDialog(AboutDialog::factory(*model), 440, false);
  RootView root(*model);
  auto* about = qobject_cast<AboutDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(about, nullptr);
  run(about->check());
  EXPECT_EQ(model->toast(), QStringLiteral("已是最新版本"));
  routes.json("GET /v1/update?refresh=1", R"({"available":true,"version_name":"2.2.0","force":true})");
  Tasks::spawn(about->check());
  settle();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialogWidth(), 460);
  EXPECT_TRUE(model->dialogLocked());
  EXPECT_NE(qobject_cast<UpdateDialog*>(root.dialogHost()->dialogView()), nullptr);
}

// "检查更新" is not made again while it checks: it says "正在检查…" and
// keeps the focus a press gave it, and has it still once the answer says
// there is nothing new.
TEST_F(ShellBehaviour, AboutCheckKeepsTheFocusOnItsRowWhileItChecks) {
  RootView root(*model);
  ASSERT_NE(signInShown(root), nullptr);
  model->showDialog(AboutDialog::factory(*model), 440, false);
  settle();
  auto* about = qobject_cast<AboutDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(about, nullptr);
  QWidget* row = about->rows().last();
  row->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), row);
  ASSERT_NO_FATAL_FAILURE(holdNext(ScriptedReply::json(R"({"available":false})")));
  Tasks::spawn(about->check());
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  QCoreApplication::processEvents();
  EXPECT_EQ(about->rows().last(), row);
  EXPECT_EQ(row->accessibleName(), QStringLiteral("正在检查…"));
  EXPECT_EQ(QApplication::focusWidget(), row);
  core_.releaseHeld();
  settle();
  EXPECT_EQ(model->toast(), QStringLiteral("已是最新版本"));
  EXPECT_EQ(row->accessibleName(), QStringLiteral("检查更新"));
  EXPECT_EQ(QApplication::focusWidget(), row);
}

// The update found takes the about dialog's place: to a reader it is in a
// new object, named by the update's title and described by what it says
// (notes, versions), so that it is announced as a new dialog and not taken
// for the about dialog renamed.
TEST_F(ShellBehaviour, AnUpdateInTheAboutDialogsPlaceIsANewDialogToAReader) {
  Accessibility::install();
  ShellAccessibility::install();
  signIn();
  model->showDialog(AboutDialog::factory(*model), 440, false);
  RootView root(*model);
  auto* about = qobject_cast<AboutDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(about, nullptr);
  QWidget* sheet = root.dialogHost()->sheet();
  const QAccessible::Id aboutSheet =
      QAccessible::uniqueId(QAccessible::queryAccessibleInterface(sheet));
  routes.json(
      "GET /v1/update?refresh=1",
      R"({"available":true,"version_name":"2.2.0","current_name":"2.1.0","note":"· 节点列表按延迟排序"})");
  Tasks::spawn(about->check());
  settle();
  ASSERT_NE(qobject_cast<UpdateDialog*>(root.dialogHost()->dialogView()), nullptr);
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(root.dialogHost()->sheet());
  EXPECT_NE(QAccessible::uniqueId(reader), aboutSheet);
  EXPECT_EQ(reader->role(), QAccessible::Dialog);
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("发现新版本 2.2.0"));
  const QString description = reader->text(QAccessible::Description);
  EXPECT_TRUE(description.contains(QStringLiteral("节点列表按延迟排序")))
      << description.toStdString();
  EXPECT_TRUE(description.contains(QStringLiteral("2.1.0"))) << description.toStdString();
}

// A reader speaks a dialog's texts only when they hold three blank-separated
// words, which Chinese and Japanese seldom have: the about dialog says its
// slogan and version in its description, in every language.
TEST_F(ShellBehaviour, TheAboutDialogIsDescribedByItsVersionInEveryLanguage) {
  Accessibility::install();
  ShellAccessibility::install();
  routes.json("GET /v1/info", R"({"version_name":"2.1.0","version_code":214})");
  signIn();
  for (const char* language : {"zh", "en", "ja", "zh-Hant"}) {
    SCOPED_TRACE(language);
    L::apply(QString::fromUtf8(language));
    model->showDialog(AboutDialog::factory(*model), 440, false);
    RootView root(*model);
    QAccessibleInterface* reader =
        QAccessible::queryAccessibleInterface(root.dialogHost()->sheet());
    const QString description = reader->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(L::format("版本 %s（%d）", QStringLiteral("2.1.0"), 214)))
        << description.toStdString();
    model->dismissDialog();
    settle();
  }
  L::apply(QStringLiteral("zh"));
}

// The user asked, then closed the about dialog and opened another one: the
// update found does not take the slot from that dialog.
TEST_F(ShellBehaviour, AboutCheckAnsweredAfterTheDialogClosedLeavesTheDialogOpenedSince) {
  signIn();
  const QUuid aboutId = model->showDialog(AboutDialog::factory(*model), 440, false);
  RootView root(*model);
  auto* about = qobject_cast<AboutDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(about, nullptr);
  ASSERT_NO_FATAL_FAILURE(
      holdNext(ScriptedReply::json(R"({"available":true,"version_name":"2.2.0"})")));
  Tasks::spawn(about->check());
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  model->closeDialog(aboutId);
  const QUuid other = model->showDialog([] { return new QWidget; }, 420, false);
  core_.releaseHeld();
  settle();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialog()->id, other);

  // Into an empty slot the update still comes.
  model->showDialog(AboutDialog::factory(*model), 440, false);
  about = qobject_cast<AboutDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(about, nullptr);
  ASSERT_NO_FATAL_FAILURE(
      holdNext(ScriptedReply::json(R"({"available":true,"version_name":"2.2.0"})")));
  Tasks::spawn(about->check());
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  model->dismissDialog();
  core_.releaseHeld();
  settle();
  ASSERT_TRUE(model->dialog());
  EXPECT_NE(qobject_cast<UpdateDialog*>(root.dialogHost()->dialogView()), nullptr);
}

TEST(UpdateDialogText, NamesBodyProgressAndTitles) {
  UpdateInfo info;
  info.version_name = QStringLiteral("2.1.0");
  info.current_name = QStringLiteral("2.1.0");
  info.version_code = 215;
  info.current_code = 214;
  EXPECT_EQ(UpdateDialog::names(info).next, QStringLiteral("2.1.0 (215)"));
  EXPECT_EQ(UpdateDialog::names(info).current, QStringLiteral("2.1.0 (214)"));
  info.note = QStringLiteral(" \n ");
  EXPECT_EQ(UpdateDialog::text(info), QStringLiteral("当前版本 2.1.0 (214)"));
  info.note = QStringLiteral("New\n");
  info.force = true;
  EXPECT_EQ(UpdateDialog::text(info),
            QStringLiteral("New\n\n当前版本 2.1.0 (214)\n这个版本需要更新后才能继续使用。"));

  EXPECT_EQ(UpdateDialog::primaryTitle(info, false), QStringLiteral("立即更新"));
  info.state = QStringLiteral("downloading");
  EXPECT_EQ(UpdateDialog::status(info, false), QStringLiteral("正在下载…"));
  EXPECT_EQ(UpdateDialog::progress(info, false), 0);
  info.total = 10 * 1048576;
  info.done = 5 * 1048576;
  EXPECT_EQ(UpdateDialog::status(info, false), QStringLiteral("正在下载 5.0 / 10.0 MB"));
  EXPECT_DOUBLE_EQ(UpdateDialog::progress(info, false), 0.5);
  info.done = 20 * 1048576;
  EXPECT_DOUBLE_EQ(UpdateDialog::progress(info, false), 1.0);
  EXPECT_EQ(UpdateDialog::primaryTitle(info, false), QStringLiteral("正在下载…"));
  info.state = QStringLiteral("ready");
  info.sha256_checked = true;
  EXPECT_EQ(UpdateDialog::status(info, false), QStringLiteral("下载完成，已校验"));
  EXPECT_EQ(UpdateDialog::primaryTitle(info, false), QStringLiteral("安装并重新打开"));
  EXPECT_FALSE(UpdateDialog::errorLine(std::nullopt, info));
  // Ready without a verified checksum is never offered for installation.
  info.sha256_checked.reset();
  EXPECT_EQ(UpdateDialog::primaryTitle(info, false), QStringLiteral("重新下载"));
  EXPECT_FALSE(UpdateDialog::progressShown(info, false));
  EXPECT_EQ(UpdateDialog::errorLine(std::nullopt, info), QStringLiteral("安装包未通过校验，请重新下载"));
  info.state = QStringLiteral("failed");
  info.error = QStringLiteral("disk full");
  EXPECT_EQ(UpdateDialog::errorLine(std::nullopt, info), QStringLiteral("disk full"));
  EXPECT_EQ(UpdateDialog::errorLine(QStringLiteral("mine"), info), QStringLiteral("mine"));
  EXPECT_EQ(UpdateDialog::primaryTitle(info, true), QStringLiteral("正在安装…"));
}

TEST_F(ShellBehaviour, UpdateDialogDownloadsFollowsProgressAndInstalls) {
  signIn();
  UpdateInfo info;
  info.available = true;
  info.version_name = QStringLiteral("2.2.0");
  UpdateDialog::present(*model, info);
  RootView root(*model);
  root.resize(980, 660);
  auto* dialog = qobject_cast<UpdateDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_TRUE(dialog->laterButton()->isVisibleTo(dialog));

  routes.json("POST /v1/update/download", R"({"available":true,"state":"downloading","done":0,"total":0})");
  dialog->primaryButton()->click();
  settle();
  EXPECT_EQ(dialog->info().state, QStringLiteral("downloading"));
  EXPECT_FALSE(Busy::pressable(dialog->primaryButton()));
  routes.json("GET /v1/update", R"({"available":true,"state":"ready","sha256_checked":true})");
  advance(500);
  EXPECT_EQ(dialog->shownStatus(), QStringLiteral("下载完成，已校验"));
  EXPECT_EQ(dialog->primaryButton()->text(), QStringLiteral("安装并重新打开"));

  routes.json("POST /v1/update/install", "null");
  dialog->primaryButton()->click();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/update/install")), 1);
  EXPECT_TRUE(dialog->installing());
  EXPECT_FALSE(dialog->laterButton()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->closeButton()->isVisibleTo(dialog));
  const int before = mark();
  advance(1500);
  EXPECT_FALSE(since(before).contains(QStringLiteral("GET /v1/update")));
}

TEST_F(ShellBehaviour, UpdateDialogShowsAFailedRequestAndStaysOpen) {
  signIn();
  UpdateInfo info;
  info.available = true;
  info.state = QStringLiteral("ready");
  info.sha256_checked = true;
  UpdateDialog::present(*model, info);
  RootView root(*model);
  auto* dialog = qobject_cast<UpdateDialog*>(root.dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  routes.json("POST /v1/update/install", R"({"error":"磁盘已满","kind":""})", 500);
  dialog->primaryButton()->click();
  settle();
  EXPECT_FALSE(dialog->installing());
  EXPECT_FALSE(dialog->shownError().isEmpty());
  EXPECT_EQ(dialog->primaryButton()->text(), QStringLiteral("安装并重新打开"));
  EXPECT_TRUE(model->dialog().has_value());
}

TEST_F(ShellBehaviour, QuietCheckOffersAnOptionalVersionOnce) {
  routes.json("GET /v1/update?refresh=1", R"({"available":true,"version_name":"2.2.0","version_code":220})");
  routes.json("GET /v1/update", R"({"available":true,"version_name":"2.2.0","version_code":220})");
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (!app.model()->dialog() && waited.elapsed() < 5000) settle();
  ASSERT_TRUE(app.model()->dialog());
  auto* dialog = qobject_cast<UpdateDialog*>(app.rootView()->dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(app.model()->dialogLocked());
  app.rootView()->dialogHost()->escape();
  EXPECT_FALSE(app.model()->dialog());
  run(app.model()->checkUpdateQuietly(false));
  EXPECT_FALSE(app.model()->dialog());

  routes.json("GET /v1/update", R"({"available":true,"version_name":"2.3.0","version_code":230,"force":true})");
  app.model()->showDialog(PlaceholderPage::factory(L::key("公告")), 420, false);
  run(app.model()->checkUpdateQuietly(false));
  ASSERT_TRUE(app.model()->dialog());
  EXPECT_TRUE(app.model()->dialogLocked());
  EXPECT_NE(qobject_cast<UpdateDialog*>(app.rootView()->dialogHost()->dialogView()), nullptr);
}

}  // namespace

namespace {

LoginItem::Sources loginSources(bool autostart) {
  LoginItem::Sources sources;
  if (autostart) sources.arguments = QStringList{QStringLiteral("yarvo"), QStringLiteral("--autostart")};
  sources.enabled = [] { return false; };
  sources.consoleLoginTime = [] { return std::optional<qint64>(); };
  sources.processStartTime = [] { return std::optional<double>(); };
  sources.now = [] { return 0.0; };
  return sources;
}

class LaunchAtLogin : public ShellTest {
 protected:
  ~LaunchAtLogin() override { LoginItem::detect(loginSources(false)); }
};

TEST_F(LaunchAtLogin, SignedInStaysInTheTray) {
  LoginItem::detect(loginSources(true));
  ASSERT_TRUE(LoginItem::launchedAtLogin());
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != AppModel::Phase::main && waited.elapsed() < 5000) settle();
  EXPECT_TRUE(app.window() == nullptr || !app.window()->isVisible());
  EXPECT_FALSE(app.model()->windowVisible);
  app.openWindow();
  EXPECT_TRUE(app.window()->isVisible());
  EXPECT_TRUE(app.model()->windowVisible);
}

TEST_F(LaunchAtLogin, SignInNeededBringsTheWindowUp) {
  routes.json("GET /v1/hello", R"({"logged_in":false})");
  LoginItem::detect(loginSources(true));
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while ((!app.window() || !app.window()->isVisible()) && waited.elapsed() < 5000) settle();
  EXPECT_EQ(app.model()->phase(), AppModel::Phase::auth);
  ASSERT_NE(app.window(), nullptr);
  EXPECT_TRUE(app.window()->isVisible());
}

TEST_F(LaunchAtLogin, WithoutATrayTheWindowShowsAtOnce) {
  LoginItem::detect(loginSources(true));
  AppDelegate& app = delegate(false);
  ASSERT_NE(app.window(), nullptr);
  EXPECT_TRUE(app.window()->isVisible());
}

TEST_F(ShellBehaviour, BellDotFollowsTheUnreadCount) {
  signIn();
  HomeView home(*model);
  EXPECT_FALSE(home.bell()->dot());
  model->setMemo(QStringLiteral("unreadNotices"), 0);
  model->objectWillChange();
  EXPECT_FALSE(home.bell()->dot());
  model->setMemo(QStringLiteral("unreadNotices"), 2);
  model->objectWillChange();
  EXPECT_TRUE(home.bell()->dot());
  EXPECT_FALSE(home.support()->dot());
  home.bell()->click();  // no notices page in this build: the bell goes nowhere
  EXPECT_TRUE(model->stack().isEmpty());
  int built = 0;
  model->features.noticesPage = [&built]() -> QWidget* {
    ++built;
    return new QWidget;
  };
  home.bell()->click();
  ASSERT_EQ(model->stack().size(), 1);
  EXPECT_EQ(built, 0);  // the shell builds the page when it shows it
}

}  // namespace

namespace {

TEST_F(ShellBehaviour, LanguageChangeRebuildsTheMainMenuAndTheContent) {
  AppDelegate& app = delegate(true);
  QElapsedTimer waited;
  waited.start();
  while (app.model()->phase() != AppModel::Phase::main && waited.elapsed() < 5000) settle();
  QWidget* before = app.rootView()->phaseContent();
  L::apply(QStringLiteral("en"));
  emit AppEvents::instance()->languageChanged();
  settle();
  EXPECT_EQ(app.mainMenuAction(QStringLiteral("testLatency"))->text(), QStringLiteral("Latency test"));
  EXPECT_EQ(app.mainMenuAction(QStringLiteral("showAbout"))->text(), QStringLiteral("About Yarvo"));
  EXPECT_NE(app.rootView()->phaseContent(), before);
  L::apply(QStringLiteral("zh"));
}

}  // namespace

namespace {

TEST_F(ShellBehaviour, RunningToastShowsAgainWhenADialogEnds) {
  AppDelegate& app = delegate(true);
  ToastPanel* panel = app.rootView()->toastPanel();
  app.model()->show(QStringLiteral("节点已更新"));
  settle();
  ASSERT_TRUE(panel->isVisible());
  app.model()->showDialog(PlaceholderPage::factory(L::key("公告")), 420, false);
  settle();
  // Above the dialog: the panel is the topmost child of the root.
  EXPECT_EQ(app.rootView()->children().last(), panel);
  panel->hide();
  app.rootView()->dialogHost()->escape();
  settle();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->text(), QStringLiteral("节点已更新"));
}

TEST_F(ShellBehaviour, TheNodeListReadsAsEveryNodeAndAChoiceIsHeard) {
  Accessibility::install();
  routes.json("GET /v1/nodes", manyNodes(313, 0, ""));
  signIn();
  NodesArea area(*model);
  area.resize(700, 400);
  area.show();
  settle();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(area.grid());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->childCount(), 314) << "the automatic choice and every node";
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("节点"));
  QAccessibleInterface* automatic = list->child(0);
  EXPECT_TRUE(automatic->text(QAccessible::Name).startsWith(QStringLiteral("自动选择")));
  EXPECT_TRUE(automatic->state().checked);
  QAccessibleInterface* far = list->child(300);
  EXPECT_EQ(far->text(QAccessible::Name).split(SpokenText::separator()).first(),
            Format::displayName(QStringLiteral("node-299")));
  EXPECT_TRUE(far->state().checkable);
  EXPECT_FALSE(far->state().checked);

  // Choosing a node through the reader: the old choice and the new one say
  // so, and the new one is the list's selection.
  routes.json("POST /v1/prefs", manyNodes(313, 0, "node-299"));
  routes.json("GET /v1/nodes", manyNodes(313, 0, "node-299"));
  AccessEvents events;
  far->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  settle();
  ASSERT_EQ(model->chosenNode(), QStringLiteral("node-299"));
  EXPECT_TRUE(far->state().checked);
  EXPECT_FALSE(automatic->state().checked);
  QList<int> changed;
  for (const AccessEvents::Event& event : events.of(QAccessible::StateChanged)) {
    if (event.changed.checked) changed.append(event.child);
  }
  EXPECT_EQ(changed, (QList<int>{0, 300}));
  const QList<AccessEvents::Event> selection = events.of(QAccessible::Selection);
  ASSERT_EQ(selection.size(), 1);
  EXPECT_EQ(selection[0].child, 300);
  EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{300});
}

}  // namespace
