// What the program does while nothing happens: the model polls every second,
// and the window, the tray and the menus must not answer an unchanged state
// with work.
#include "ShellFixture.h"

#include "harness/PaintCounter.h"

#include "model/AppEvents.h"
#include "shell/AppIcon.h"
#include "shell/ConnectionCard.h"
#include "shell/HomeView.h"
#include "shell/LogoArt.h"
#include "shell/MainView.h"
#include "shell/RootView.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"

#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

#include <optional>

namespace {

// Counts the layout requests that reach a widget or the widgets that hold it,
// by widget: a change inside one box that lays out the whole window shows here.
class LayoutCounter : public QObject {
 public:
  // Filtering on the application object sees the events of every widget without touching any of
  // them. Counting starts here, so make the counter only once the launch has settled, or its
  // layout requests are counted too.
  explicit LayoutCounter(QWidget* inner) : inner_(inner) { qApp->installEventFilter(this); }
  ~LayoutCounter() override { qApp->removeEventFilter(this); }
  QHash<const QWidget*, int> requests;

 protected:
  // Only looks on: the base class result is passed back, so each request still reaches its widget
  // and the layout runs as it would without the counter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Matches both ways, so a request counts for the widgets around the inner one, for itself
      // and for those inside it. Siblings and other windows are left out.
      if (widget && inner_ && (widget->isAncestorOf(inner_) || inner_->isAncestorOf(widget)))
        ++requests[widget];
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Becomes null if the widget is destroyed while the counter lives, and counting then stops.
  QPointer<QWidget> inner_;
};

class AtRest : public ShellTest {
 protected:
  // The program launched with its window shown on the home screen, signed
  // in and disconnected, its first loads done.
  AppDelegate& launched(bool tray) {
    AppDelegate& app = delegate(tray);
    // Both conditions matter: the main phase can be reached while the node list is still to come,
    // and its arrival would then look like a change in the middle of a test.
    settleUntil([&app] {
      return app.model()->phase() == AppModel::Phase::main && app.model()->nodesLoaded();
    });
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(app.model()->phase(), AppModel::Phase::main);
    // Three more ticks let work left over from the launch finish before a test takes its baseline.
    for (int i = 0; i < 3; ++i) advance(1000);
    return app;
  }
  // Seconds of the model's 1 s poll.
  void polls(int seconds) {
    // One tick may set off a chain: a reply changes the model, the change posts a layout request,
    // the layout posts a paint. One round of events may reach only the first link, so several run
    // before the next second.
    for (int i = 0; i < seconds; ++i) {
      advance(1000);
      for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    }
  }
  // Null when the root view holds something other than the main view. It is looked up at each
  // call, so no test keeps a pointer to a view that may be replaced.
  static Sidebar* sidebar(AppDelegate& app) {
    auto* main = qobject_cast<MainView*>(app.rootView()->phaseContent());
    return main ? main->findChild<Sidebar*>() : nullptr;
  }
};

TEST_F(AtRest, TheShownHomeScreenPaintsNothingForPollsThatChangeNothing) {
  AppDelegate& app = launched(true);
  QWidget* window = app.window();
  ASSERT_TRUE(window && window->isVisible());
  // Qt does not paint a window that is not exposed, so without this the empty paint list below
  // would prove nothing.
  ASSERT_TRUE(window->windowHandle()->isExposed());
  ASSERT_NE(window->findChild<HomeView*>(), nullptr);
  const int reads = count(QStringLiteral("GET /v1/nodes"));
  PaintCounter paints(window);
  polls(6);
  // Nodes are read at every second tick, so six polls make three reads. This keeps the next check
  // from passing merely because no poll ran.
  EXPECT_GE(count(QStringLiteral("GET /v1/nodes")), reads + 3) << "the polls ran";
  EXPECT_TRUE(paints.painted.isEmpty()) << paints.painted.join(u' ').toStdString();

  // A change still shows.
  routes.json("GET /v1/status", R"({"state":"running"})");
  polls(1);
  EXPECT_EQ(sidebar(app)->shownState(), QStringLiteral("已连接"));
  // The same counter now has entries, which also shows that its silence before came from the
  // window and not from a counter that sees nothing.
  EXPECT_FALSE(paints.painted.isEmpty());
}

// While the tunnel runs, the rates change every second and their widths with
// them: the band under the card lays itself out again, and nothing above it
// is laid out for that; the rates repaint, and the card under them does not.
TEST_F(AtRest, ARateOfAnotherWidthLaysOutAndRepaintsItsBandAlone) {
  AppDelegate& app = launched(true);
  routes.json("GET /v1/status", R"({"state":"running","logged_in":true})");
  // The served figures are running totals, and a rate is the growth between two reads. Starting
  // from zero gives the first step a known base.
  routes.json("GET /v1/traffic", R"({"up":0,"down":0})");
  polls(2);
  auto* card = app.window()->findChild<ConnectionCard*>();
  ASSERT_NE(card, nullptr);
  TextLine* number = card->downRateNumber();
  QWidget* band = card->rateBand();

  // Each rate a second apart, of another width than the one before.
  const qint64 kib = 1024;
  // Each step is the bytes added in one second: 10 * 1024 more than the last total reads as "10".
  // The texts have 2, 4, 1 and 4 digits, so each differs in length from the one before and forces
  // a new width.
  const struct {
    qint64 step;
    const char* shown;
  } rates[] = {{10 * kib, "10"}, {1000 * kib, "1000"}, {5 * kib, "5"}, {1023 * kib, "1023"}};
  qint64 down = 0;
  LayoutCounter layouts(card);
  for (const auto& rate : rates) {
    // The total accumulates, since the server reports totals: after the first two steps it is 1010
    // KiB, and the difference of 1000 KiB is what shows.
    down += rate.step;
    routes.json("GET /v1/traffic", R"({"up":0,"down":)" + QByteArray::number(down) + "}");
    polls(1);
    EXPECT_EQ(number->text(), QString::fromLatin1(rate.shown));
    // The label has the width its text asks for only after the band's layout has run again, so a
    // stale layout fails here even when the text is right.
    EXPECT_EQ(number->width(), number->sizeHint().width()) << rate.shown << ": the band laid out";
  }
  EXPECT_GE(layouts.requests.value(band), 1) << "the band laid itself out";
  // The band's own requests are expected. An entry exists only for a widget that got at least one
  // request, so whatever remains names a widget that should have been left alone.
  layouts.requests.remove(band);
  QStringList above;
  for (auto it = layouts.requests.cbegin(); it != layouts.requests.cend(); ++it)
    above << QString::fromLatin1(it.key()->metaObject()->className());
  EXPECT_TRUE(above.isEmpty()) << above.join(u' ').toStdString();

  // Rates of the same width: only their texts repaint.
  std::optional<PaintCounter> paints;
  for (const qint64 step : {12 * kib, 34 * kib, 56 * kib, 78 * kib}) {
    // The first step goes from "1023" to "12", which changes the width and lays the band out once
    // more. Counting starts at the second step, from where each text has two digits.
    if (step == 34 * kib) paints.emplace(app.window());
    down += step;
    routes.json("GET /v1/traffic", R"({"up":0,"down":)" + QByteArray::number(down) + "}");
    polls(1);
  }
  EXPECT_EQ(number->text(), QStringLiteral("78"));
  EXPECT_FALSE(paints->painted.isEmpty());
  // Equal counts mean that every painted entry is a TextLine; a single repaint of the card or the
  // band would make the list longer than the count.
  EXPECT_EQ(paints->painted.count(QStringLiteral("TextLine")), paints->painted.size())
      << paints->painted.join(u' ').toStdString();
  // The band stays flush with the bottom of the card, over its full width and 55 high, after all
  // the changes of text.
  EXPECT_EQ(band->geometry(), QRect(0, card->height() - band->height(), card->width(), 55));
}

TEST_F(AtRest, AHiddenWindowRedrawsNothingAndCatchesUpWhenShown) {
  AppDelegate& app = launched(true);
  QWidget* window = app.window();
  ASSERT_NE(sidebar(app), nullptr);
  EXPECT_EQ(sidebar(app)->shownState(), QStringLiteral("未连接"));
  window->close();  // to the tray
  QCoreApplication::processEvents();
  // Confirms that the window is really off screen; otherwise the check for no redraw would be
  // testing a visible window.
  ASSERT_FALSE(window->windowHandle()->isExposed());

  routes.json("GET /v1/status", R"({"state":"running"})");
  polls(2);
  // The model must have followed the new status. Only then does the old text in the sidebar show
  // that the view held back, and not that the news never came.
  ASSERT_TRUE(app.model()->connected());
  EXPECT_EQ(sidebar(app)->shownState(), QStringLiteral("未连接")) << "no redraw while hidden";

  app.showWindow();
  // Exposure is reported by the window system through the event loop, some time after the call to
  // show, so it has to be waited for.
  settleUntil([window] { return window->windowHandle()->isExposed(); });
  EXPECT_EQ(sidebar(app)->shownState(), QStringLiteral("已连接")) << "caught up as it was shown";
}

TEST_F(AtRest, TheTrayIconIsMadeAgainOnlyForANewState) {
  AppDelegate& app = launched(true);
  // Copies of a QIcon share its cache key, and an icon built anew gets another. An equal key
  // therefore means that the same icon was kept, even though it is returned by value.
  const qint64 made = app.statusIcon().cacheKey();
  polls(3);
  EXPECT_EQ(app.statusIcon().cacheKey(), made);
  routes.json("GET /v1/status", R"({"state":"running"})");
  polls(1);
  EXPECT_NE(app.statusIcon().cacheKey(), made) << "connected: no longer dimmed";
}

TEST_F(AtRest, TheTrayKeepsItsNodeSubmenuWhileTheListIsTheSame) {
  AppDelegate& app = launched(true);
  QMenu* tray = app.statusMenu();
  app.menuNeedsUpdate(tray);
  // Guarded pointers turn null when their object is deleted, which lets the test tell a submenu
  // updated in place from one that was replaced.
  QPointer<QMenu> nodes = openedNodeMenu(tray);
  ASSERT_TRUE(nodes);
  QPointer<QAction> singapore =
      byKind(nodes, QStringLiteral("pickNode"), QStringLiteral("Singapore"));
  ASSERT_TRUE(singapore);
  EXPECT_FALSE(singapore->isChecked());
  // Qt menus draw the text after a tab in the shortcut column, so the latency is part of the
  // item's own text.
  EXPECT_TRUE(singapore->text().endsWith(QStringLiteral("\t超时")));

  // Polls read an equal list: the same submenu, its items in place.
  polls(4);
  app.menuNeedsUpdate(tray);
  QCoreApplication::processEvents();
  ASSERT_TRUE(nodes);
  EXPECT_EQ(byKind(tray, QStringLiteral("nodes"))->menu(), nodes.data());
  EXPECT_EQ(byKind(nodes, QStringLiteral("pickNode"), QStringLiteral("Singapore")),
            singapore.data());

  // A new choice and new latencies update it in place.
  routes.json("GET /v1/nodes",
              R"({"nodes":[{"tag":"🇯🇵 Tokyo 01","type":"vless","region":"JP"},)"
              R"({"tag":"Singapore","type":"trojan","region":"SG"},)"
              R"({"tag":"Frankfurt","type":"hysteria2"}],"selected":"Singapore","mode":"rule",)"
              R"("latency":{"🇯🇵 Tokyo 01":85,"Singapore":42}})");
  // Two polls always include one read of the nodes, whichever tick comes first.
  polls(2);
  app.menuNeedsUpdate(tray);
  QCoreApplication::processEvents();
  // Tags are the same and in the same order, so both the submenu and the item must have survived
  // with only their check mark and text changed.
  ASSERT_TRUE(nodes && singapore);
  EXPECT_TRUE(singapore->isChecked());
  EXPECT_TRUE(singapore->text().endsWith(QStringLiteral("\t42 ms")));
  EXPECT_FALSE(byKind(nodes, QStringLiteral("pickNode"), QString())->isChecked());
  EXPECT_EQ(byKind(tray, QStringLiteral("nodes"))->text(), QStringLiteral("节点：Singapore"));

  // Another list is a new submenu.
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"Oslo"}],"selected":"","mode":"rule"})");
  polls(2);
  app.menuNeedsUpdate(tray);
  // Objects passed to deleteLater wait for a deferred delete event, which processEvents does not
  // deliver here. Without this line the old submenu could still be alive at the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(nodes) << "the old submenu went";
  QMenu* fresh = openedNodeMenu(tray);
  EXPECT_NE(byKind(fresh, QStringLiteral("pickNode"), QStringLiteral("Oslo")), nullptr);
}

TEST_F(AtRest, TheNodeListIsReadEverySecondTickWhereverTheWindowIs) {
  AppDelegate& app = launched(true);
  QWidget* window = app.window();
  const QString nodes = QStringLiteral("GET /v1/nodes");
  struct Step {
    const char* what;
    std::function<void()> hide;
    std::function<void()> show;
  };
  const Step steps[] = {
      {"minimised", [window] { window->showMinimized(); }, [window] { window->showNormal(); }},
      {"closed to the tray", [window] { window->close(); }, [&app] { app.showWindow(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.hide();
    for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    EXPECT_FALSE(app.model()->windowShown());
    int reads = count(nodes);
    polls(4);
    // An exact count: four ticks give two reads, so polling that slows down or speeds up with the
    // window hidden fails either way.
    EXPECT_EQ(count(nodes), reads + 2) << "the tray shows them";
    step.show();
    settleUntil([&] { return app.model()->windowShown(); });
    EXPECT_TRUE(app.model()->windowShown());
    reads = count(nodes);
    polls(4);
    EXPECT_EQ(count(nodes), reads + 2);
  }
}

// The tray menu open while the polls bring news: every line of it follows,
// as it would had it been opened just now.
TEST_F(AtRest, AnOpenTrayMenuShowsNewStateWhole) {
  // Set before the launch, so that the first load already finds no nodes and the menu starts with
  // nothing to connect through.
  routes.json("GET /v1/nodes", R"({"nodes":[],"selected":"","mode":"rule"})");
  routes.json("GET /v1/traffic", R"({"up":0,"down":0})");
  AppDelegate& app = launched(true);
  app.window()->close();
  QMenu* tray = app.statusMenu();
  tray->popup(QPoint(10, 10));
  QCoreApplication::processEvents();
  // Items are looked up afresh at each use, because an update of the open menu may replace them.
  const auto item = [tray](const char* kind) { return byKind(tray, QString::fromLatin1(kind)); };
  ASSERT_NE(item("toggleConnect"), nullptr);
  EXPECT_FALSE(item("toggleConnect")->isEnabled()) << "no node to connect through";

  struct Step {
    const char* what;
    const char* status;
    const char* nodes;
    const char* header;
    const char* toggle;
    const char* nodeItem;
  };
  const Step steps[] = {
      {"nodes arrive", R"({"state":"stopped","logged_in":true})",
       R"({"nodes":[{"tag":"Oslo"},{"tag":"Tokyo"}],"selected":"Oslo","mode":"rule"})",
       "Yarvo · 未连接", "连接", "节点：Oslo"},
      {"connected", R"({"state":"running","logged_in":true})",
       R"({"nodes":[{"tag":"Oslo"},{"tag":"Tokyo"}],"selected":"Oslo","mode":"rule"})",
       "Yarvo · 已连接 · Oslo", "断开", "节点：Oslo"},
      {"another node", R"({"state":"running","logged_in":true})",
       R"({"nodes":[{"tag":"Oslo"},{"tag":"Tokyo"}],"selected":"Tokyo","mode":"global"})",
       "Yarvo · 已连接 · Tokyo", "断开", "节点：Tokyo"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    routes.json("GET /v1/status", step.status);
    routes.json("GET /v1/nodes", step.nodes);
    polls(2);
    ASSERT_TRUE(tray->isVisible()) << "still open";
    EXPECT_EQ(item("header")->text(), QString::fromUtf8(step.header));
    EXPECT_EQ(item("toggleConnect")->text(), QString::fromUtf8(step.toggle));
    EXPECT_TRUE(item("toggleConnect")->isEnabled());
    QAction* nodes = item("nodes");
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->text(), QString::fromUtf8(step.nodeItem));
    // The label before the tag is three characters long, two ideographs and a full-width colon, so
    // mid(3) leaves "Oslo" or "Tokyo".
    const QString chosen = QString::fromUtf8(step.nodeItem).mid(3);
    ASSERT_EQ(openedNodeMenu(tray), nodes->menu());
    ASSERT_NE(byKind(nodes->menu(), QStringLiteral("pickNode"), chosen), nullptr);
    EXPECT_TRUE(byKind(nodes->menu(), QStringLiteral("pickNode"), chosen)->isChecked());
    // The rate line comes and goes with the connection: absent in the first step, which is
    // stopped, and present in the two that are running.
    EXPECT_EQ(item("rates") != nullptr, app.model()->connected());
  }
  EXPECT_TRUE(byKind(tray, QStringLiteral("pickMode"), QStringLiteral("global"))->isChecked());

  // The node submenu open: it keeps its place, and its items follow.
  QPointer<QMenu> nodes = item("nodes")->menu();
  // Makes the entry current in its parent first, as it is when a user opens the submenu from it.
  tray->setActiveAction(item("nodes"));
  nodes->popup(QPoint(200, 10));
  QCoreApplication::processEvents();
  ASSERT_TRUE(nodes->isVisible());
  routes.json("GET /v1/status", R"({"state":"stopped","logged_in":true})");
  routes.json("GET /v1/nodes",
              R"({"nodes":[{"tag":"Oslo"},{"tag":"Tokyo"}],"selected":"Oslo","mode":"rule",)"
              R"("latency":{"Oslo":31}})");
  polls(2);
  // The list has the same tags, so the open submenu must neither close nor be replaced while the
  // choice and latency change under it.
  ASSERT_TRUE(nodes && nodes->isVisible());
  EXPECT_EQ(item("nodes")->menu(), nodes.data());
  EXPECT_EQ(item("header")->text(), QStringLiteral("Yarvo · 未连接"));
  EXPECT_EQ(item("toggleConnect")->text(), QStringLiteral("连接"));
  EXPECT_TRUE(byKind(nodes, QStringLiteral("pickNode"), QStringLiteral("Oslo"))->isChecked());
  EXPECT_EQ(byKind(nodes, QStringLiteral("pickNode"), QStringLiteral("Oslo"))->text(),
            QStringLiteral("Oslo\t31 ms"));
  // What needed new items (the rate line goes) comes as the submenu closes.
  nodes->hide();
  for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
  EXPECT_EQ(item("rates"), nullptr);
  tray->hide();
}

TEST_F(AtRest, MainMenuIsValidatedAsItOpensAndItsShortcutsStayArmed) {
  AppDelegate& app = launched(false);
  QAction* toggle = app.mainMenuAction(QStringLiteral("toggleConnect"));
  ASSERT_NE(toggle, nullptr);
  QMenu* connection = nullptr;
  // Finds the top-level menu that holds the action, since its show and hide signals are what drive
  // the validation below.
  for (QAction* top : app.window()->menuBar()->actions()) {
    if (top->menu() && top->menu()->actions().contains(toggle)) connection = top->menu();
  }
  ASSERT_NE(connection, nullptr);

  routes.json("GET /v1/status", R"({"state":"running"})");
  polls(1);
  EXPECT_EQ(toggle->text(), QStringLiteral("连接")) << "not walked at every change";
  // Emitting the signal stands in for opening the menu, with no popup needed on screen.
  emit connection->aboutToShow();
  EXPECT_EQ(toggle->text(), QStringLiteral("断开"));

  routes.json("POST /v1/disconnect", R"({"state":"stopped"})");
  routes.json("GET /v1/status", R"({"state":"stopped"})");
  routes.json("GET /v1/nodes", R"({"nodes":[],"selected":"","mode":"rule"})");
  polls(2);
  emit connection->aboutToShow();
  EXPECT_FALSE(toggle->isEnabled()) << "nothing to connect to";
  emit connection->aboutToHide();
  EXPECT_TRUE(toggle->isEnabled()) << "Qt fires the shortcut of an enabled action only";
  const int connects = count(QStringLiteral("POST /v1/connect"));
  toggle->trigger();
  settle();
  // The action is enabled though there is no node, so the check has to happen when it fires: no
  // connect request may go out.
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), connects) << "validated as it fires";
}

TEST_F(AtRest, LinuxWordsTheMainMenuForItsDesktops) {
  AppDelegate& app = launched(false);
  QAction* hide = app.mainMenuAction(QStringLiteral("hide"));
  ASSERT_NE(hide, nullptr);
  EXPECT_TRUE(hide->shortcut().isEmpty()) << "Ctrl+H is another program's on Linux";
  // Searched for at each call, since a change of language replaces the menus and a kept pointer
  // would dangle.
  const auto zoom = [&app]() -> QAction* {
    for (QAction* top : app.window()->menuBar()->actions()) {
      if (!top->menu()) continue;
      for (QAction* action : top->menu()->actions()) {
        if (action->objectName() == QLatin1String("zoom")) return action;
      }
    }
    return nullptr;
  };
  ASSERT_NE(zoom(), nullptr);
  EXPECT_EQ(zoom()->text(), QStringLiteral("最大化"));
  EXPECT_TRUE(zoom()->isCheckable());
  const int menus = app.window()->menuBar()->findChildren<QMenu*>().size();
  L::apply(QStringLiteral("en"));
  emit AppEvents::instance()->languageChanged();
  settle();
  // The replaced menus are deleted later, not at once, and would otherwise still be found as
  // children and raise the count below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(zoom(), nullptr);
  EXPECT_EQ(zoom()->text(), QStringLiteral("Maximize"));
  EXPECT_EQ(app.window()->menuBar()->findChildren<QMenu*>().size(), menus) << "the old menus went";
}

TEST_F(AtRest, TheWindowAndTrayHaveAnIconFromTheStartAtTheSizesTheyDraw) {
  QStringList warnings;
  // A message handler is a plain function pointer, so the lambda cannot capture the list and
  // reaches it through this static.
  static QStringList* seen = nullptr;
  seen = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { seen->append(message); });
  // The icon belongs to the whole application and may remain from an earlier test; clearing it
  // makes sure that this launch has to set one.
  QApplication::setWindowIcon(QIcon());
  AppDelegate& app = delegate(true);
  // Put back before the checks, since the handler writes to a list that lives only as long as this
  // test.
  qInstallMessageHandler(previous);
  // Qt warns with this text when a tray icon is made visible without an icon, so its absence shows
  // that the icon was set first.
  for (const QString& warning : warnings)
    EXPECT_FALSE(warning.contains(QStringLiteral("No Icon set")));
  ASSERT_FALSE(app.statusItem()->icon().isNull());

  const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
  ASSERT_FALSE(sizes.isEmpty()) << "the window has its icon before the logo arrives";
  for (const int side : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  for (const QSize& size : sizes) EXPECT_LE(size.width(), 256);

  // The provider's logo makes the icon again, at the same sizes.
  QImage logo(64, 64, QImage::Format_ARGB32_Premultiplied);
  logo.fill(Qt::darkBlue);
  const QIcon fromLogo = AppIcon::fromLogo(logo);
  EXPECT_EQ(fromLogo.availableSizes().size(), AppIcon::sizes().size());
  EXPECT_EQ(LogoArt::dockIcon(logo, 48).size(), QSize(48, 48));
}

}  // namespace
