#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The fixed sample content of the sample core: nodes, plans, notices, rules,
// connections and the logo.
namespace SampleData {

using Json = nlohmann::json;

struct SampleNode {
  std::string tag;
  std::string type;
  std::string region;
  bool udpOnly = false;
  int latency = 0;  // typical milliseconds; 0: the node never answers
};

const std::vector<SampleNode>& nodes();
// Adds `count` generated nodes after the sample ones (a provider with a very
// long list); call before the first nodes().
void setGeneratedNodes(int count);
// Whether a node has this tag; constant time, for long lists.
bool isNodeTag(const std::string& tag);
// The place in nodes() of the node with this tag; constant time.
std::optional<std::size_t> nodeIndex(const std::string& tag);
// How many of nodes() are the sample ones, before the generated.
std::size_t sampleNodeCount();

// The latency of node index in test run: its typical value with a little
// jitter, 0 for a node that never answers.
qint64 latency(std::size_t index, int run);

// One sample connection of the running tunnel.
struct SampleConnection {
  std::string id;
  std::string host;
  std::string network;
  std::string protocol;
  std::string process;
  bool proxied = true;  // false: goes direct
  int upRate = 0;       // bytes per second
  int downRate = 0;
};
const std::vector<SampleConnection>& connections();

Json notices();
// The plans for sale; the current one can be renewed unless renewCurrent is off.
Json plans(qint64 currentPlanId, bool renewCurrent = true);
Json payMethods();
Json defaultRules();
Json initialAdvanced();

// Plan name of a plan id ("" for an unknown one).
std::string planName(qint64 planId);
// The price of a plan's period, or -1 when the plan has no such period.
qint64 periodAmount(qint64 planId, const std::string& period);
std::string periodLabel(qint64 planId, const std::string& period);
// Traffic of a plan in GB (0 for an unknown plan).
qint64 planTrafficGb(qint64 planId);
// Months a period adds (0 for a traffic reset).
int periodMonths(const std::string& period);
// Months one traffic-reset cycle of a plan lasts: 1 for a monthly reset
// (method 1), 12 for a yearly one (method 4), else 0.
int resetCycleMonths(qint64 planId);

// A small PNG of the sample provider's logo.
QByteArray logoPng();

}  // namespace SampleData
