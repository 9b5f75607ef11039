// Main-thread cost of one poll tick of the application model while connected
// with a 2,000-node list (status, traffic and the node list read). Decoding
// runs on the core link's workers; what is measured here is the main thread's
// CPU time only. Run by hand, in a Release build.
#include "BenchMain.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

QByteArray nodeList(int count) {
  QByteArray json = R"({"selected":"","mode":"rule","latency":{)";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += "\"node-" + QByteArray::number(i) + "\":" + QByteArray::number(40 + i % 300);
  }
  json += R"(},"nodes":[)";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += R"({"tag":"node-)" + QByteArray::number(i) +
            R"(","type":"vless","region":"jp","udp_only":false})";
  }
  json += "]}";
  return json;
}

void PollTickConnected2000Nodes(benchmark::State& state) {
  QTemporaryDir folder;
  Defaults defaults(folder.path() + QStringLiteral("/d.ini"));
  VirtualClock clock;  // no timer fires on its own while measuring
  StandInCore core;
  const QByteArray nodes = nodeList(2000);
  core.setHandler([&nodes](const RecordedRequest& request) {
    if (request.target == QLatin1String("/v1/hello"))
      return ScriptedReply::json(R"({"logged_in":true})");
    if (request.target == QLatin1String("/v1/status"))
      return ScriptedReply::json(R"({"state":"running"})");
    if (request.target == QLatin1String("/v1/traffic"))
      return ScriptedReply::json(R"({"up":1,"down":2})");
    if (request.target == QLatin1String("/v1/nodes")) return ScriptedReply::json(nodes);
    return ScriptedReply::json("null");
  });
  AppModel::Environment environment;
  environment.clock = &clock;
  environment.defaults = &defaults;
  environment.socketPaths = QStringList{core.socketPath()};
  AppModel model(QStringLiteral("bench"), environment);
  awaitTask(model.start());

  for (auto _ : state) {
    const double before = threadSeconds();
    awaitTask(model.pollOnce(true));
    state.SetIterationTime(threadSeconds() - before);
  }
  state.counters["nodes"] =
      static_cast<double>(model.nodes().nodes ? model.nodes().nodes->size() : 0);
}
BENCHMARK(PollTickConnected2000Nodes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QGuiApplication>(argc, argv); }
