// Main-thread cost of one change of the application model as the sidebar sees
// it, with a very long application name from the core (the model announces
// the status again every second), and of a change of the name
// itself. Measured: the sidebar's refresh and the layout and painting it
// causes, in CPU time of the main thread. Run by hand, in a Release build.
#include "BenchMain.h"
#include "base/Theme.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "shell/Sidebar.h"
#include "ui/text/FittedText.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


namespace {

void SidebarModelChange(benchmark::State& state) {
  QTemporaryDir folder;
  Defaults defaults(folder.path() + QStringLiteral("/d.ini"));
  VirtualClock clock;  // no timer fires on its own while measuring
  StandInCore core;
  const QByteArray name = QByteArray("云").repeated(int(state.range(0)));
  core.setHandler([&name](const RecordedRequest& request) {
    if (request.target == QLatin1String("/v1/hello"))
      return ScriptedReply::json(R"({"logged_in":true,"app_name":")" + name + R"("})");
    if (request.target == QLatin1String("/v1/status")) return ScriptedReply::json(R"({"state":"running"})");
    return ScriptedReply::json("null");
  });
  AppModel::Environment environment;
  environment.clock = &clock;
  environment.defaults = &defaults;
  environment.socketPaths = QStringList{core.socketPath()};
  AppModel model(QStringLiteral("bench"), environment);
  awaitTask(model.start());

  Sidebar sidebar(model);
  sidebar.resize(164, 700);
  sidebar.show();
  QCoreApplication::processEvents();

  for (auto _ : state) {
    const double before = mainThreadSeconds();
    // As each poll does: the status again, then the general change.
    emit model.statusChanged();
    emit model.changed();
    QCoreApplication::processEvents();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  state.counters["name"] = static_cast<double>(model.appName().size());
}
BENCHMARK(SidebarModelChange)->Arg(5)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A change of the name itself: fitted once into its two lines and measured
// once for the footer line.
void SidebarNameChange(benchmark::State& state) {
  const QString first = QStringLiteral("云").repeated(int(state.range(0)));
  const QString second = QStringLiteral("雲").repeated(int(state.range(0)));
  FittedText name(15, QFont::DemiBold, Theme::text, 2, 0.8);
  name.resize(88, 40);
  bool flip = false;
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    name.setText(flip ? first : second);
    benchmark::DoNotOptimize(name.heightForWidth(88));
    state.SetIterationTime(mainThreadSeconds() - before);
    flip = !flip;
  }
}
BENCHMARK(SidebarNameChange)->Arg(5)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QApplication>(argc, argv); }
