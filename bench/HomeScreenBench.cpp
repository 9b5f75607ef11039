// Main-thread cost of one poll tick while connected, together with all that
// the program redraws for it: the home screen of the shown main window
// (connection card, nodes header, node grid) and the tray item. The tick
// reads the node list every time (as a full poll does), of 2,000 or 20,000
// nodes, in a steady order or in a new order on every answer. Decoding runs on
// the core link's workers; what is measured is the main thread's CPU time,
// from the start of the tick until the window has laid itself out and painted.
// TrayMenuOpens is the filling of the tray menu when it opens.
// "launch ms" is the main thread's time from the launch to the first home
// screen with the whole list. Run by hand, in a Release build:
//   build/<dir>/bench/yarvo_bench_HomeScreenBench
#include "BenchMain.h"
#include "BenchModel.h"
#include "harness/AwaitTask.h"
#include "harness/CoreIdle.h"
#include "shell/AppDelegate.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

const char* const kRegions[] = {"jp", "sg", "us", "de", "hk", "gb", "kr", "xx"};

// Nodes in the core's order, rotated by `shift` places.
QByteArray nodeList(int count, int shift) {
  QByteArray json = R"({"selected":"node-7","mode":"rule","auto_pick":"node-3","latency":{)";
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

// The program as it runs: model and delegate over a stand-in core that
// reports a running tunnel, with the main window shown on the home screen.
class Launched {
 public:
  Launched(int count, bool reorder, bool tray)
      : orders_{nodeList(count, 0), nodeList(count, count / 2 + 1)},
        reorder_(reorder),
        bench_([this](const RecordedRequest& request) { return answer(request); }),
        model_(&bench_.model()) {
    Defaults::setStandardPathForTesting(bench_.folder() + QStringLiteral("/standard.ini"));
    AppDelegate::Options options;
    options.trayAvailable = tray;
    options.exit = [] {};
    delegate_ = std::make_unique<AppDelegate>(*model_, options);

    const double before = mainThreadSeconds();
    delegate_->applicationDidFinishLaunching();
    while (model_->phase() != AppModel::Phase::main || !model_->nodesLoaded())
      waitForCoreIdle(600'000);
    drain();
    launchSeconds = mainThreadSeconds() - before;
  }

  ~Launched() {
    delegate_.reset();
    drain();
    bench_.reset();
    drain();
    Defaults::setStandardPathForTesting(QString());
  }

  // One tick and everything it leaves queued: deferred redraws, layout, paint.
  void tick() {
    awaitTask(model_->pollOnce(true));
    drain();
  }

  // Fills the tray menu as its opening does.
  void openTrayMenu() {
    delegate_->menuNeedsUpdate(delegate_->statusMenu());
    drain();
  }

  qsizetype nodeCount() const { return model_->nodes().nodes ? model_->nodes().nodes->size() : 0; }

  double launchSeconds = 0;

 private:
  static void drain() { waitForCoreIdle(600'000); }

  ScriptedReply answer(const RecordedRequest& request) {
    const QString& target = request.target;
    if (target == QLatin1String("/v1/hello")) return ScriptedReply::json(R"({"logged_in":true})");
    if (target == QLatin1String("/v1/status")) return ScriptedReply::json(R"({"state":"running"})");
    if (target == QLatin1String("/v1/traffic")) {
      const qint64 bytes = traffic_.fetch_add(250'000) + 250'000;
      return ScriptedReply::json(R"({"up":)" + QByteArray::number(bytes / 5) + R"(,"down":)" +
                                 QByteArray::number(bytes) + "}");
    }
    if (target == QLatin1String("/v1/nodes")) {
      const int which = reorder_ ? int(answers_.fetch_add(1) % 2) : 0;
      return ScriptedReply::json(orders_[which]);
    }
    if (target == QLatin1String("/v1/account"))
      return ScriptedReply::json(
          R"({"state":"ok","plan_name":"<b>Pro</b> 月付","used":1,"total":2})");
    if (target == QLatin1String("/v1/conflicts")) return ScriptedReply::json("{}");
    return ScriptedReply::json("null");
  }

  const QByteArray orders_[2];
  const bool reorder_;
  std::atomic<qint64> traffic_{0};
  std::atomic<int> answers_{0};
  BenchModel bench_;
  AppModel* model_;
  std::unique_ptr<AppDelegate> delegate_;
};

void PollTickWithHomeScreen(benchmark::State& state) {
  Launched program(int(state.range(0)), state.range(1) != 0, state.range(2) != 0);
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

// The tray menu filled as it opens, with its node submenu.
void TrayMenuOpens(benchmark::State& state) {
  Launched program(int(state.range(0)), false, true);
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    program.openTrayMenu();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}
BENCHMARK(TrayMenuOpens)
    ->ArgName("nodes")
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QApplication>(argc, argv); }
