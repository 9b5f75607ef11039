// Main-thread cost of one poll tick of the application model while connected
// with a 2,000-node list (status, traffic and the node list read). Decoding
// runs on the core link's workers; what is measured here is the main thread's
// CPU time only. Run by hand, in a Release build.
#include "BenchMain.h"
#include "BenchModel.h"
#include "harness/AwaitTask.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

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
  const QByteArray nodes = nodeList(2000);
  BenchModel bench([&nodes](const RecordedRequest& request) {
    if (request.target == QLatin1String("/v1/hello"))
      return ScriptedReply::json(R"({"logged_in":true})");
    if (request.target == QLatin1String("/v1/status"))
      return ScriptedReply::json(R"({"state":"running"})");
    if (request.target == QLatin1String("/v1/traffic"))
      return ScriptedReply::json(R"({"up":1,"down":2})");
    if (request.target == QLatin1String("/v1/nodes")) return ScriptedReply::json(nodes);
    return ScriptedReply::json("null");
  });
  AppModel& model = bench.model();
  awaitTask(model.start());

  for (auto _ : state) {
    const double before = mainThreadSeconds();
    awaitTask(model.pollOnce(true));
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  state.counters["nodes"] =
      static_cast<double>(model.nodes().nodes ? model.nodes().nodes->size() : 0);
}
BENCHMARK(PollTickConnected2000Nodes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QGuiApplication>(argc, argv); }
