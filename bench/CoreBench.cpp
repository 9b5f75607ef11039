// The core link's costs, run by hand in a Release build:
//   one typed call against the stand-in core beside a minimal raw POSIX client
//   doing the same exchange (aim: within 1.5 times), and decoding a 5,000-node
//   node list beside nlohmann::json::parse of the same bytes alone (aim:
//   within 2 times).
#include "BenchMain.h"
#include "core/CoreClient.h"
#include "harness/StandInCore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

const QByteArray kTrafficAnswer = R"({"up":123456789,"down":987654321})";

QCoro::Task<qint64> trafficUp(const CoreClient& client) {
  const Traffic traffic = co_await client.send<Traffic>("GET", "/v1/traffic");
  co_return traffic.up;
}

void TypedCall(benchmark::State& state) {
  StandInCore core;
  core.setHandler([](const RecordedRequest&) { return ScriptedReply::json(kTrafficAnswer); });
  const CoreClient client("bench", {core.socketPath()});
  for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(trafficUp(client)));
}
BENCHMARK(TypedCall)->UseRealTime();

// The same exchange with nothing but POSIX calls: connect, write, read to the end.
QByteArray rawExchange(const QByteArray& path, const QByteArray& request) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  QByteArray reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) ==
          request.size()) {
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, got);
  }
  ::close(fd);
  return reply;
}

void RawPosixClient(benchmark::State& state) {
  StandInCore core;
  core.setHandler([](const RecordedRequest&) { return ScriptedReply::json(kTrafficAnswer); });
  const QByteArray path = core.socketPath().toUtf8();
  const QByteArray request =
      "GET /v1/traffic HTTP/1.1\r\nHost: core\r\nConnection: close\r\nContent-Type: "
      "application/json\r\nContent-Language: zh-CN\r\nContent-Length: 0\r\n\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(rawExchange(path, request));
}
BENCHMARK(RawPosixClient)->UseRealTime();

QByteArray nodeListJson(int count) {
  QByteArray json = R"({"updated_at":1700000000,"selected":"node-7","mode":"rule","nodes":[)";
  QByteArray latency;
  for (int i = 0; i < count; ++i) {
    const QByteArray tag = "node-" + QByteArray::number(i);
    if (i) {
      json += ',';
      latency += ',';
    }
    json += R"({"tag":")" + tag + R"(","type":"vmess","region":"JP","udp_only":false})";
    latency += '"' + tag + "\":" + QByteArray::number(40 + i % 300);
  }
  json += R"(],"latency":{)" + latency + R"(},"testing":false,"auto_pick":"node-3"})";
  return json;
}

void DecodeNodeList(benchmark::State& state) {
  const QByteArray json = nodeListJson(5000);
  for (auto _ : state) benchmark::DoNotOptimize(Wire::decodeAnswer<NodeList>(json));
  state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(DecodeNodeList);

void ParseNodeListOnly(benchmark::State& state) {
  const QByteArray json = nodeListJson(5000);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(json.cbegin(), json.cend()));
  state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(ParseNodeListOnly);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
