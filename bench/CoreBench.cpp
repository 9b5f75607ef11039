// The core link's costs, run by hand in a Release build:
//   one typed call against the stand-in core beside a minimal raw POSIX client
//   doing the same exchange (aim: within 1.5 times), and decoding a 5,000-node
//   node list beside nlohmann::json::parse of the same bytes alone (aim:
//   within 2 times);
//   hostile replies: huge chunk extensions and very many header lines, from
//   1 MiB up to the 16 MiB cap (aim: the time per byte stays the same as the
//   reply grows);
//   the quit call over sockets whose backlog is full (aim: at most its 3 s).
#include "BenchMain.h"
#include "LoopAwait.h"
#include "core/CoreClient.h"
#include "core/WorkerAwait.h"
#include "harness/StandInCore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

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

// Awaits start()'s task once an iteration, the link at rest (100 ms) before
// each: the client's CPU for it, the whole process less the stand-in core,
// waking its idle threads included; the main thread's share apart.
template <class Start>
void atRest(benchmark::State& state, const StandInCore& core, const Start& start) {
  double mainSeconds = 0;
  for (auto _ : state) {
    QThread::msleep(100);
    const ClientSeconds before = ClientSeconds::now(core);
    benchmark::DoNotOptimize(QCoro::waitFor(start()));
    const ClientSeconds after = ClientSeconds::now(core);
    state.SetIterationTime(after.total() - before.total());
    mainSeconds += after.main - before.main;
  }
  state.counters["main us"] = 1e6 * mainSeconds / double(state.iterations());
}

// One typed call at a time, at rest between them, as the model's poll makes
// them every second. The socket paths are the client's own walk: a missing
// one first. Aim: well under 0.5 ms a call, for a program at rest under
// 0.1 % of a core.
void TypedCallAtRest(benchmark::State& state) {
  StandInCore core;
  core.setHandler([](const RecordedRequest&) { return ScriptedReply::json(kTrafficAnswer); });
  const CoreClient client("bench", core.clientPaths());
  atRest(state, core, [&client] { return trafficUp(client); });
}
BENCHMARK(TypedCallAtRest)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// The hand-back alone, at rest as above: the same exchange on a worker,
// resumed by the link's one posted event (watcher 0) or by a QFuture and its
// watcher (watcher 1).
QCoro::Task<qsizetype> exchangeOnWorker(QStringList paths, bool watcher) {
  const auto exchange = [paths] {
    return CoreClient::request(paths, QStringLiteral("GET"), QStringLiteral("/v1/traffic"),
                               std::nullopt, CoreClient::kCallTimeout);
  };
  if (watcher) {
    const CoreReply reply =
        co_await resumeFromLoop(QtConcurrent::run(&CoreClient::pool(), exchange));
    co_return reply.body.size();
  }
  const CoreReply reply = co_await onWorker(CoreClient::pool(), exchange);
  co_return reply.body.size();
}

void HandBackAtRest(benchmark::State& state) {
  StandInCore core;
  core.setHandler([](const RecordedRequest&) { return ScriptedReply::json(kTrafficAnswer); });
  const QStringList paths = core.clientPaths();
  const bool watcher = state.range(0) != 0;
  atRest(state, core, [&paths, watcher] { return exchangeOnWorker(paths, watcher); });
}
BENCHMARK(HandBackAtRest)
    ->ArgName("watcher")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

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

// A chunked reply of at most the given size: half of it filler header lines
// (from the hundred thousandth on, each at least as long as the
// "transfer-encoding:" name the parser looks for), half the extensions of one
// chunk-size line.
QByteArray hostileReply(qsizetype bytes) {
  const qsizetype half = bytes / 2 - 64;  // room for the framing around the two halves
  QByteArray header = "HTTP/1.1 200 OK\r\n";
  for (int i = 0;; ++i) {
    const QByteArray line = "X-Filler-" + QByteArray::number(i) + ": y\r\n";
    if (header.size() + line.size() > half) break;
    header += line;
  }
  QByteArray extension;
  for (int i = 0;; ++i) {
    const QByteArray piece = ";x=" + QByteArray::number(i);
    if (extension.size() + piece.size() > half) break;
    extension += piece;
  }
  return header + "Transfer-Encoding: chunked\r\n\r\n4" + extension + "\r\nabcd\r\n0\r\n\r\n";
}

// The reply parser on hostile replies, from 1 MiB up to the largest reply the
// client reads. Aim: the time per byte stays the same as the reply grows,
// whatever the number and length of the header lines.
void ParseHostileReply(benchmark::State& state) {
  const QByteArray reply = hostileReply(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(CoreClient::parse(reply));
  state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(ParseHostileReply)
    ->RangeMultiplier(2)
    ->Range(1 << 20, CoreClient::kMaxReplyBytes)
    ->Unit(benchmark::kMillisecond);

// A listener that accepts nothing, its backlog filled: a blocking connect waits.
struct JammedSocket {
  explicit JammedSocket(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 0);
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      fillers.push_back(fd);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
    }
  }
  ~JammedSocket() {
    for (int fd : fillers) ::close(fd);
    ::close(listener);
  }
  int listener = -1;
  std::vector<int> fillers;
};

void QuitOverJammedSockets(benchmark::State& state) {
  const QTemporaryDir folder;
  const QByteArray first = (folder.path() + "/first.sock").toUtf8();
  const QByteArray second = (folder.path() + "/second.sock").toUtf8();
  const JammedSocket jammedFirst(first);
  const JammedSocket jammedSecond(second);
  const QStringList paths{QString::fromUtf8(first), QString::fromUtf8(second)};
  for (auto _ : state) {
    try {
      CoreClient::request(paths, "POST", "/v1/quit", std::nullopt, CoreClient::kQuitTimeout);
    } catch (const CoreError&) {
    }
  }
}
BENCHMARK(QuitOverJammedSockets)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
