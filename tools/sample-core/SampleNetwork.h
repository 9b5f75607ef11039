#pragma once

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <set>
#include <string>
#include <utility>

// The sample core's data for the network pages: a default rule set longer
// than the client shows, exit chains of every kind, a log that grows while the
// tunnel runs, and as many live connections as a trial asks for.
namespace SampleNetwork {

using Json = nlohmann::json;

// More than 300 lines: the client shows the first 300 and a note. Some lines
// are of kinds the core skips; the catch-all comes last.
Json defaultRules();

// Exit rules bound to the sample nodes: SOCKS5 without and with credentials,
// plain HTTP, HTTPS with a server name, and one switched off.
Json chains();

// The port that another program holds: a LAN sharing check of it fails.
constexpr int kTakenPort = 7897;

// `count` live connections of a tunnel connected at `connectedAt` (ms): a
// rolling set in which a few connections end and begin every two seconds,
// with growing counters. Ids in `closed`, and ids up to `closedThrough`
// (after "close all"), are left out.
Json manyConnections(int count, qint64 now, qint64 connectedAt, const std::string& route,
                     const std::set<std::string>& closed, qint64 closedThrough);
// The highest id number of the rolling set at `now`, for "close all".
qint64 newestConnection(int count, qint64 now, qint64 connectedAt);

// The n-th line the core writes while the tunnel runs: level and text.
std::pair<int, std::string> activityLine(qint64 n);
// How often the running tunnel writes one (ms).
constexpr qint64 kActivityEveryMs = 3000;

}  // namespace SampleNetwork
