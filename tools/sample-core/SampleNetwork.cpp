/*
 * Computes the sample data for rules, exit chains, live connections and log lines. Nothing is
 * stored between calls: the connection list is worked out anew from the current time and the time
 * of connecting, so two calls with the same arguments agree. newestConnection fixes the upper end
 * of the id window that manyConnections lists, and "close all" relies on both using the same
 * numbering. The chains take their entry tags from SampleData's nodes.
 */
#include "SampleNetwork.h"

#include "SampleData.h"

#include <array>

namespace SampleNetwork {

namespace {

constexpr int kGeneratedRules = 412;
constexpr qint64 kRollEveryMs = 2000;
constexpr int kRollPerStep = 7;

// at() throws std::out_of_range on a bad index. chains() goes up to 9, so the sample nodes must
// number at least ten.
std::string tagOf(std::size_t index) { return SampleData::nodes().at(index).tag; }

}  // namespace

Json defaultRules() {
  Json lines = SampleData::defaultRules();
  // Copied before the erase and put back after the generated lines, so that nothing stands behind
  // the catch-all. The sample rules must not be empty.
  Json catchAll = lines.back();
  lines.erase(lines.end() - 1);
  static const std::array<const char*, 6> suffixes = {"cn", "com.cn", "net.cn", "org.cn", "gov.cn", "edu.cn"};
  for (int i = 0; i < kGeneratedRules; ++i) {
    const std::string value = "site" + std::to_string(i) + "." + suffixes[i % suffixes.size()];
    // True for i = 41, 138, 235 and 332, four of the 412 lines.
    const bool skipped = i % 97 == 41;
    lines.push_back({{"type", skipped ? "SCRIPT" : "DOMAIN-SUFFIX"},
                     {"value", value},
                     {"target", i % 50 == 13 ? "block" : "direct"},
                     {"supported", !skipped}});
  }
  lines.push_back(catchAll);
  return lines;
}

Json chains() {
  // Builds the exit part of a chain. Without auth the user name and password are empty strings, so
  // the keys are present either way.
  const auto exit = [](const char* name, const char* type, const char* host, const char* port, bool auth, bool tls,
                       const char* sni) {
    return Json{{"name", name}, {"type", type},         {"host", host},
                {"port", port}, {"auth", auth},         {"username", auth ? "relay" : ""},
                {"password", auth ? "relay-pass" : ""}, {"tls", tls},
                {"sni", sni}};
  };
  return Json::array({
      {{"id", "8c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f"},
       {"entries", Json::array({tagOf(0), tagOf(1), tagOf(2), tagOf(3)})},
       {"exit", exit("家宽出口", "socks5", "203.0.113.10", "1080", false, false, "")},
       {"enabled", true}},
      {{"id", "0f9e8d7c6b5a49382716a5b4c3d2e1f0"},
       {"entries", Json::array({tagOf(5)})},
       {"exit", exit("", "socks5", "198.51.100.22", "7891", true, false, "")},
       {"enabled", true}},
      {{"id", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
       {"entries", Json::array({tagOf(7), tagOf(8)})},
       {"exit", exit("办公室 HTTP", "http", "proxy.example.net", "3128", false, false, "")},
       {"enabled", false}},
      {{"id", "1234abcd5678ef901234abcd5678ef90"},
       {"entries", Json::array({tagOf(9)})},
       {"exit", exit("HTTPS 出口", "http", "secure.example.org", "443", true, true, "secure.example.org")},
       {"enabled", true}},
  });
}

qint64 newestConnection(int count, qint64 now, qint64 connectedAt) {
  // Whole steps only, and none when the clock reads earlier than connectedAt. With a count of 100,
  // 5000 ms make 2 steps, so the newest id is 2 * 7 + 99 = 113.
  const qint64 steps = std::max<qint64>(0, now - connectedAt) / kRollEveryMs;
  return steps * kRollPerStep + count - 1;
}

Json manyConnections(int count, qint64 now, qint64 connectedAt, const std::string& route,
                     const std::set<std::string>& closed, qint64 closedThrough) {
  static const std::array<const char*, 8> hosts = {"www.google.com", "api.github.com", "i.ytimg.com",
                                                   "graph.facebook.com", "cdn.discordapp.com", "www.bilibili.com",
                                                   "update.microsoft.com", "slack.com"};
  static const std::array<const char*, 6> processes = {"Google Chrome", "Safari", "Telegram",
                                                       "Spotify", "git-remote-https", "Slack"};
  Json list = Json::array();
  const qint64 newest = newestConnection(count, now, connectedAt);
  // The window holds `count` ids: 14 to 113 in the example of 100 connections after 5000 ms. Its
  // low end equals steps * kRollPerStep, so n is never negative in the remainders below; a count
  // of 0 puts it above `newest` and the loop does not run.
  const qint64 oldest = newest - count + 1;
  for (qint64 n = oldest; n <= newest; ++n) {
    const std::string id = "g-" + std::to_string(n);
    // Closed connections are not replaced, so the list is shorter until the window rolls on. Ids
    // start at 0, so a closedThrough of 0 already hides g-0; a negative value hides nothing.
    if (n <= closedThrough || closed.count(id)) continue;
    // Each connection began when it joined the rolling set.
    const qint64 began = connectedAt + std::max<qint64>(0, n - count + 1) / kRollPerStep * kRollEveryMs;
    const qint64 age = std::max<qint64>(0, now - began);
    // Counters are a per-second rate times the age in milliseconds: n = 14 at an age of 5000 has
    // sent 214 * 5000 / 1000 = 1070 bytes. They grow because the age does.
    Json row = {{"id", id},
                {"host", std::to_string(n % 97) + "." + hosts[n % hosts.size()] + ":443"},
                {"network", n % 5 == 0 ? "udp" : "tcp"},
                {"protocol", n % 5 == 0 ? "quic" : "tls"},
                {"process", processes[n % processes.size()]},
                {"up", (200 + n % 1300) * age / 1000},
                {"down", (4000 + n % 90000) * age / 1000},
                {"created_at", began},
                {"live", true}};
    // Ids divisible by 4 get no route key at all, even when a route is given.
    if (n % 4 != 0 && !route.empty()) row["route"] = route;
    list.push_back(std::move(row));
  }
  return list;
}

std::pair<int, std::string> activityLine(qint64 n) {
  static const std::array<std::pair<int, const char*>, 6> lines = {{
      {3, "dial tcp 203.0.113.7:443: i/o timeout, retrying through the next node"},
      {4, "DNS 查询已缓存：www.example.com"},
      {2, "connection reset by peer: upstream node handshake failed"},
      {4, "规则匹配：DOMAIN-SUFFIX,example.com → 代理"},
      {3, "UDP 会话空闲超时，已关闭"},
      {4, "节点延迟已更新"},
  }};
  // n must not be negative. n = 8 picks entry 2, and the number added to the text tells repeats of
  // the same line apart.
  const auto& [level, text] = lines[static_cast<std::size_t>(n) % lines.size()];
  return {level, std::string(text) + " #" + std::to_string(n)};
}

}  // namespace SampleNetwork
