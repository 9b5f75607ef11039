// The program as it runs, on the path it takes in use: model and delegate
// with the core link's own socket paths (the stand-in core listens where the
// real core would, in a temporary folder of the benchmark's), on the display
// when there is one (run under `xvfb-run -a` for the X11 path; offscreen
// otherwise), with the main window shown on the home screen.
//
// PollTickWithHomeScreen: main-thread cost of one poll tick while connected,
// with everything the program redraws for it: the home screen (connection
// card, plan box, nodes header, node grid), the sidebar and the tray item.
// The tick reads the node list every time (as a full poll does), of 2,000 or
// 20,000 nodes, in a steady order or in a new order on every answer, and
// every tick the account is read again with more traffic used, as the usage
// refresh does while connected. Decoding runs on the core link's workers;
// what is measured is the main thread's CPU time, from the start of the tick
// until the window has laid itself out and painted. "launch ms" is the main
// thread's time from the launch to the first home screen with the whole list.
//
// TrayMenuOpens: the tray menu popped up, filled, laid out and painted, first
// and again; and its node submenu the same way, which is filled as it opens
// and kept while the list is the same, and the run of a long list that holds
// the chosen node. BareMenuOpens: a plain menu, for scale.
//
// AtRest: the client's CPU (the whole process's counter, which keeps the time
// of threads that ended, less the stand-in core's threads) over real seconds
// on the system clock, signed in and
// disconnected, the window shown or hidden (as closed to the tray), as
// "cpu %" of one core. The aim: at most 0.3 shown and 0.1 hidden.
//
// Run by hand, in a Release build:
//   xvfb-run -a build/<dir>/bench/yarvo_bench_HomeScreenBench
#include "BenchMain.h"
#include "TurnWatch.h"
#include "harness/AwaitTask.h"
#include "harness/CoreIdle.h"
#include "harness/StandInCore.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

const char* const kRegions[] = {"jp", "sg", "us", "de", "hk", "gb", "kr", "xx"};

// Nodes in the core's order, rotated by `shift` places.
QByteArray nodeList(int count, int shift) {
  // The chosen node stands in the last quarter of a long list.
  const QByteArray chosen = "node-" + QByteArray::number(count > 8 ? count * 3 / 4 + 1 : 7);
  QByteArray json = R"({"selected":")" + chosen + R"(","mode":"rule","auto_pick":"node-3","latency":{)";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += "\"node-" + QByteArray::number(i) + "\":" + QByteArray::number(40 + i % 300);
  }
  json += R"(},"nodes":[)";
  for (int k = 0; k < count; ++k) {
    const int i = (k + shift) % count;
    if (k) json += ',';
    json += R"({"tag":"node-)" + QByteArray::number(i) + R"(","type":"vless","region":")" +
            kRegions[i % 8] + R"(","udp_only":false})";
  }
  json += "]}";
  return json;
}

// The core's socket in the benchmark's own temporary folder, at the path the
// core link builds for the tenant.
StandInCore::Options coreAtTheClientsPath(const QTemporaryDir& temp) {
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  StandInCore::Options options;
  options.socketPath = CoreClient(QStringLiteral("bench")).socketPaths().constLast();
  options.recordRequests = false;
  return options;
}

struct LaunchOptions {
  int nodes = 8;
  bool reorder = false;
  bool tray = false;
  bool connected = true;
  bool systemClock = false;  // the model's own timers run in real time
};

class Launched {
 public:
  explicit Launched(const LaunchOptions& options)
      : options_(options),
        orders_{nodeList(options.nodes, 0), nodeList(options.nodes, options.nodes / 2 + 1)},
        defaults_(folder_.path() + QStringLiteral("/d.ini")),
        core_(coreAtTheClientsPath(temp_)) {
    core_.setHandler([this](const RecordedRequest& request) { return answer(request); });
    Defaults::setStandardPathForTesting(folder_.path() + QStringLiteral("/standard.ini"));
    AppModel::Environment environment;
    environment.clock = options.systemClock ? nullptr : &clock_;
    environment.defaults = &defaults_;
    model_ = std::make_unique<AppModel>(QStringLiteral("bench"), environment);
    AppDelegate::Options delegateOptions;
    delegateOptions.trayAvailable = options.tray;
    delegateOptions.exit = [] {};
    delegate_ = std::make_unique<AppDelegate>(*model_, delegateOptions);

    const double before = mainThreadSeconds();
    delegate_->applicationDidFinishLaunching();
    while (model_->phase() != AppModel::Phase::main || !model_->nodesLoaded() || !model_->account())
      waitForCoreIdle(600'000);
    drain();
    launchSeconds = mainThreadSeconds() - before;
  }

  ~Launched() {
    delegate_.reset();
    drain();
    model_.reset();
    drain();
    Defaults::setStandardPathForTesting(QString());
  }

  // One tick and everything it leaves queued: deferred redraws, layout,
  // paint. The account is read again, with more traffic used.
  void tick() {
    awaitTask(model_->pollOnce(true));
    model_->accountAt = now();
    model_->loadAccount();
    drain();
  }

  // Opens the tray menu as a tray without a menu host of its own does: it
  // pops up, fills as it is about to show, lays itself out and paints.
  void openTrayMenu() {
    delegate_->statusMenu()->popup(QPoint(20, 20));
    drain();
  }
  // Opens its node submenu, which fills then.
  void openNodeMenu() {
    nodeMenu()->popup(QPoint(260, 20));
    drain();
  }
  // Opens the run of the node submenu that holds the chosen node, when the
  // list is long enough to be split into runs; false otherwise.
  bool openChosenRun() {
    QMenu* run = chosenRun();
    if (!run) return false;
    run->popup(QPoint(500, 20));
    drain();
    return true;
  }
  void closeTrayMenu() {
    if (QMenu* run = chosenRun()) run->hide();
    if (QMenu* nodes = nodeMenu()) nodes->hide();
    delegate_->statusMenu()->hide();
    drain();
  }
  qsizetype nodeMenuItems() { return nodeMenu() ? nodeMenu()->actions().size() : 0; }

  // Runs the event loop for real time, the model's timers firing on their own.
  static void rest(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
  }

  void hideWindow() {
    if (QWidget* window = delegate_->window()) window->close();
    rest(1);
  }

  qsizetype nodeCount() const { return model_->nodes().nodes ? model_->nodes().nodes->size() : 0; }
  // The client's CPU so far: the whole process less its stand-in core.
  ClientSeconds cpu() const { return ClientSeconds::now(core_); }

  double launchSeconds = 0;

 private:
  static void drain() { waitForCoreIdle(600'000); }
  QMenu* nodeMenu() const {
    for (QAction* action : delegate_->statusMenu()->actions()) {
      if (action->menu() && action->property("yarvoKind").toString() == QLatin1String("nodes"))
        return action->menu();
    }
    return nullptr;
  }
  QMenu* chosenRun() const {
    QMenu* nodes = nodeMenu();
    if (!nodes) return nullptr;
    for (QAction* action : nodes->actions()) {
      if (action->menu() && action->isChecked()) return action->menu();
    }
    return nullptr;
  }
  qint64 now() const { return model_->now(); }

  ScriptedReply answer(const RecordedRequest& request) {
    const QString& target = request.target;
    if (target == QLatin1String("/v1/hello")) return ScriptedReply::json(R"({"logged_in":true})");
    if (target == QLatin1String("/v1/status")) {
      return ScriptedReply::json(options_.connected ? R"({"state":"running"})"
                                                    : R"({"state":"stopped"})");
    }
    if (target == QLatin1String("/v1/traffic")) {
      const qint64 bytes = traffic_.fetch_add(250'000) + 250'000;
      return ScriptedReply::json(R"({"up":)" + QByteArray::number(bytes / 5) + R"(,"down":)" +
                                 QByteArray::number(bytes) + "}");
    }
    if (target == QLatin1String("/v1/nodes")) {
      const int which = options_.reorder ? int(answers_.fetch_add(1) % 2) : 0;
      return ScriptedReply::json(orders_[which]);
    }
    if (target == QLatin1String("/v1/account")) {
      const qint64 used = used_.fetch_add(1'048'576) + 1'048'576;
      return ScriptedReply::json(
          R"({"state":"ok","plan_name":"<b>Pro</b> 月付","expired_at":1893456000,"reset_day":12,"used":)" +
          QByteArray::number(used) + R"(,"total":107374182400})");
    }
    if (target == QLatin1String("/v1/conflicts")) return ScriptedReply::json("{}");
    return ScriptedReply::json("null");
  }

  const LaunchOptions options_;
  const QByteArray orders_[2];
  std::atomic<qint64> traffic_{0};
  std::atomic<qint64> used_{0};
  std::atomic<int> answers_{0};
  QTemporaryDir folder_;
  QTemporaryDir temp_;
  Defaults defaults_;
  VirtualClock clock_;  // stands still unless the system clock is asked for
  StandInCore core_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<AppDelegate> delegate_;
};

void PollTickWithHomeScreen(benchmark::State& state) {
  Launched program({int(state.range(0)), state.range(1) != 0, state.range(2) != 0});
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    program.tick();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  state.counters["nodes"] = double(program.nodeCount());
  state.counters["launch ms"] = program.launchSeconds * 1000;
}
BENCHMARK(PollTickWithHomeScreen)
    ->ArgNames({"nodes", "reorder", "tray"})
    ->Args({8, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 0})
    ->Args({2000, 0, 1})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PollTickWithHomeScreen)
    ->ArgNames({"nodes", "reorder", "tray"})
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Pops a plain menu up and down once: the first menu a process shows pays
// for what every menu needs (its style, fonts, a window of the display),
// which is not the node list's cost.
void warmMenus() {
  QMenu menu;
  menu.addAction(QStringLiteral("warm"));
  menu.popup(QPoint(20, 20));
  waitForCoreIdle(60'000);
  menu.hide();
  waitForCoreIdle(60'000);
}

// The tray menu as it opens, its node submenu as it opens after it
// (submenu 1), and in a list long enough to be split into runs, the run that
// holds the chosen node as it opens after both (submenu 2): the main
// thread's CPU from the pop-up until the menu is painted (the benchmark's
// time) and the longest turn of the loop meanwhile, the first opening and
// the later ones while the list stays the same (the submenu is kept then).
// Menus are warmed up first. The yardstick: the same at 8 nodes, and
// BareMenuOpens.
void TrayMenuOpens(benchmark::State& state) {
  Launched program({int(state.range(0)), false, true});
  const bool again = state.range(1) != 0;
  const int submenu = int(state.range(2));
  warmMenus();
  if (again) {
    program.openTrayMenu();
    if (submenu >= 1) program.openNodeMenu();
    if (submenu >= 2) program.openChosenRun();
    program.closeTrayMenu();
  }
  for (auto _ : state) {
    if (submenu >= 1) program.openTrayMenu();
    if (submenu >= 2) program.openNodeMenu();
    TurnWatch turns;
    const double before = mainThreadSeconds();
    bool opened = true;
    turns.loop([&] {
      if (submenu >= 2) {
        opened = program.openChosenRun();
      } else if (submenu == 1) {
        program.openNodeMenu();
      } else {
        program.openTrayMenu();
      }
    });
    if (!opened) {
      state.SkipWithError("the list is not split into runs");
      break;
    }
    state.SetIterationTime(mainThreadSeconds() - before);
    turns.report(state);
    state.counters["items"] = double(program.nodeMenuItems());
    program.closeTrayMenu();
  }
  reportLoad(state);
}
BENCHMARK(TrayMenuOpens)
    ->ArgNames({"nodes", "again", "submenu"})
    ->Args({8, 0, 0})  // for scale: a few nodes
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 0})
    ->Args({2000, 0, 1})
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 0})
    ->Args({20000, 0, 1})
    ->Args({20000, 1, 1})
    ->Args({8, 0, 1})    // for scale: the submenu of a few nodes
    ->Args({200, 0, 1})  // what real subscriptions hold: one list or runs
    ->Args({500, 0, 1})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({2000, 0, 2})
    ->Args({20000, 0, 2})
    ->Args({20000, 1, 2})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The yardstick of the tray's openings: a bare menu of range(0) plain items
// popped up, laid out and painted, first and again, in the same run.
void BareMenuOpens(benchmark::State& state) {
  warmMenus();
  QMenu menu;
  for (int i = 0; i < state.range(0); ++i) menu.addAction(QStringLiteral("node-") + QString::number(i));
  for (auto _ : state) {
    TurnWatch turns;
    const double before = mainThreadSeconds();
    turns.loop([&] {
      menu.popup(QPoint(20, 20));
      waitForCoreIdle(60'000);
    });
    state.SetIterationTime(mainThreadSeconds() - before);
    turns.report(state);
    menu.hide();
    waitForCoreIdle(60'000);
  }
  reportLoad(state);
}
BENCHMARK(BareMenuOpens)
    ->ArgName("items")
    ->Arg(1)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The whole process at rest, signed in and disconnected, on the sample's
// dozen nodes: the window shown, or hidden.
void AtRest(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  const double seconds = double(state.range(1));
  LaunchOptions options;
  options.nodes = 12;
  options.connected = false;
  options.systemClock = true;
  Launched program(options);
  if (!shown) program.hideWindow();
  Launched::rest(3);  // the first loads and the latency watch settle
  for (auto _ : state) {
    const ClientSeconds before = program.cpu();
    Launched::rest(seconds);
    const double used = program.cpu().total() - before.total();
    state.SetIterationTime(used);
    state.counters["cpu %"] = 100 * used / seconds;
  }
}
BENCHMARK(AtRest)
    ->ArgNames({"shown", "seconds"})
    ->Args({1, 30})
    ->Args({0, 30})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The display when there is one: the offscreen platform skips the window
  // system's part of every redraw.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  return runBenchmarks<QApplication>(argc, argv);
}
