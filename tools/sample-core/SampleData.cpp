#include "SampleData.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <unordered_map>

namespace SampleData {

namespace {
int gGeneratedNodes = 0;
std::size_t gSampleNodes = 0;  // the sample ones, before the generated
}  // namespace

// Has an effect only before the first call that reaches nodes(), directly or through nodeIndex(),
// isNodeTag(), sampleNodeCount() or latency(); after that the list is fixed for the process. A
// negative count becomes 0, which adds nothing.
void setGeneratedNodes(int count) { gGeneratedNodes = std::max(0, count); }

// The vector grows only during the first call, so references and indexes handed out afterwards
// stay valid for the rest of the process. Sample nodes keep the front places and generated ones
// follow.
const std::vector<SampleNode>& nodes() {
  // Tags carry flag emoji as real subscriptions do; the client strips them.
  static std::vector<SampleNode> list = {
      {"🇭🇰 香港 01", "shadowsocks", "HK", false, 38},
      {"🇭🇰 香港 02 IPLC", "vless", "HK", false, 27},
      {"🇹🇼 台湾 01", "trojan", "TW", false, 56},
      {"🇯🇵 日本 01", "vmess", "JP", false, 71},
      {"🇯🇵 日本 02 游戏", "hysteria2", "JP", true, 64},
      {"🇸🇬 新加坡 01", "trojan", "SG", false, 88},
      {"🇰🇷 韩国 01", "tuic", "KR", true, 79},
      {"🇺🇸 美国 01", "vless", "US", false, 163},
      {"🇺🇸 美国 02", "anytls", "US", false, 187},
      {"🇬🇧 英国 01", "shadowsocks", "GB", false, 214},
      {"🇩🇪 德国 01", "vmess", "DE", false, 231},
      {"🇷🇺 俄罗斯 01", "socks", "RU", false, 0},
  };
  // A static initialiser makes the language run this block exactly once, after the list above
  // exists; a plain loop would append the generated nodes again on every call.
  static const bool generated = [] {
    // Must be taken before the loop, while the list holds just the 12 sample entries.
    gSampleNodes = list.size();
    static const char* const regions[] = {"HK", "JP", "SG", "US", "DE", "GB", "KR", "XX"};
    static const char* const types[] = {"vless", "trojan", "shadowsocks", "hysteria2"};
    for (int i = 1; i <= gGeneratedNodes; ++i) {
      // Type, region and latency cycle with i, so each run yields the same nodes. For i = 7 this
      // gives hysteria2, XX and 37 ms; for i = 8, vless, HK and 38 ms. Latencies stay within 30 to
      // 299.
      list.push_back(
          {"节点 " + std::to_string(i), types[i % 4], regions[i % 8], false, 30 + i % 270});
    }
    return true;
  }();
  (void)generated;
  return list;
}

bool isNodeTag(const std::string& tag) {
  return nodeIndex(tag).has_value();
}

// Maps a tag to its place in nodes(), or nothing for an unknown tag. The map is built once, which
// is sound because the list no longer changes by then; it spares long generated lists a linear
// search. Should a tag occur twice, emplace keeps the first place.
std::optional<std::size_t> nodeIndex(const std::string& tag) {
  static const std::unordered_map<std::string, std::size_t> places = [] {
    std::unordered_map<std::string, std::size_t> out;
    const std::vector<SampleNode>& list = nodes();
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace(list[i].tag, i);
    return out;
  }();
  const auto it = places.find(tag);
  if (it == places.end()) return std::nullopt;
  return it->second;
}

std::size_t sampleNodeCount() {
  // Called for its side effect: the count is 0 until the list has been built.
  nodes();
  return gSampleNodes;
}

// A repeatable measurement: the same node and run number give the same value, and another run
// shifts it. An index beyond the list throws, through at().
qint64 latency(std::size_t index, int run) {
  const SampleNode& node = nodes().at(index);
  // A node without a base latency, such as the last sample one, yields 0 in every run.
  if (node.latency <= 0) return 0;
  // For run numbers from 0 up, jitter lies between -10 and 10, so the result moves by at most a
  // quarter of the base. Node 0 (38 ms) in run 1: 37 % 21 is 16, jitter 6, 6 * 38 / 40 is 5,
  // result 43.
  const int jitter = static_cast<int>((run * 37 + static_cast<int>(index) * 13) % 21) - 10;
  return std::max(5, node.latency + jitter * node.latency / 40);
}

const std::vector<SampleConnection>& connections() {
  static const std::vector<SampleConnection> list = {
      {"c-1001", "www.google.com:443", "tcp", "tls", "Google Chrome", true, 2400, 58000},
      {"c-1002", "api.telegram.org:443", "tcp", "tls", "Telegram", true, 900, 3100},
      {"c-1003", "github.com:443", "tcp", "tls", "git-remote-https", true, 5200, 210000},
      {"c-1004", "i.scdn.co:443", "udp", "quic", "Spotify", true, 1100, 96000},
      {"c-1005", "www.baidu.com:443", "tcp", "tls", "Safari", false, 700, 12000},
      {"c-1006", "1.1.1.1:53", "udp", "dns", "mDNSResponder", true, 80, 160},
  };
  return list;
}

// Newest first. The entries differ in form on purpose of coverage: plain text with line breaks,
// HTML, and an empty content; updated_at is present on only two, so a reader must treat it as
// optional.
Json notices() {
  return Json::array({
      {{"id", 4},
       {"title", "客户端 2.2 更新说明"},
       {"lines", Json::array({"修复了睡眠唤醒后无法重连的问题。", "改进了节点测速。"})},
       {"content", "本次更新：\n· 修复了睡眠唤醒后无法重连的问题\n· 改进了节点测速\n\n可在「关于」中检查更新。"},
       {"created_at", 1766102400}},
      {{"id", 3},
       {"title", "春季优惠：全部套餐 8 折"},
       {"lines", Json::array({"即日起至 <b>4 月 30 日</b>，购买任意套餐享 8 折优惠。", "结账时输入优惠码 SPRING20。"})},
       {"content",
        "<p>即日起至 <b>4 月 30 日</b>，购买任意套餐享 <span style=\"color:#e5484d\">8 折</span>"
        "优惠。</p><p>结账时输入优惠码 <b>SPRING20</b> 即可。详情见 "
        "<a href=\"https://example.com/promo\">活动页面</a>。</p>"},
       {"created_at", 1765929600},
       {"updated_at", 1765929600}},
      {{"id", 2},
       {"title", "节点维护通知"},
       {"lines", Json::array({"本周六 02:00–04:00 维护：美国 02、德国 01。"})},
       {"content",
        "<p>以下节点将于本周六 02:00–04:00 进行维护：</p><ul><li>美国 02</li>"
        "<li>德国 01</li></ul><p>维护期间请选择其他节点，给您带来不便敬请谅解。</p>"},
       {"created_at", 1765584000},
       {"updated_at", 1765670400}},
      {{"id", 1},
       {"title", "欢迎使用"},
       {"lines", Json::array({"感谢选择我们的服务。", "遇到问题可以在「工单」中联系客服。"})},
       {"content", ""},
       {"created_at", 1764547200}},
  });
}

namespace {

struct SamplePeriod {
  const char* key;
  const char* label;
  qint64 amount;
};
struct SamplePlan {
  qint64 id;
  const char* name;
  qint64 trafficGb;
  qint64 devices;
  bool soldOut;
  // Turned into months by resetCycleMonths(); other codes, such as the 0 of the sold-out plan,
  // count as no cycle.
  qint64 resetMethod;  // the panel's code: 1 monthly, 4 yearly
  std::vector<const char*> features;
  std::vector<SamplePeriod> periods;
};

const std::vector<SamplePlan>& planTable() {
  static const std::vector<SamplePlan> table = {
      {1,
       "基础版",
       100,
       2,
       false,
       1,
       {"每月 100 GB 流量", "同时在线 2 台设备", "全部标准节点"},
       {{"month_price", "月付", 1500},
        {"quarter_price", "季付", 4200},
        {"year_price", "年付", 15000},
        {"reset_price", "重置流量", 800}}},
      {2,
       "标准版",
       200,
       3,
       false,
       1,
       {"每月 200 GB 流量", "同时在线 3 台设备", "含 IPLC 专线节点"},
       {{"month_price", "月付", 2500},
        {"quarter_price", "季付", 7000},
        {"half_year_price", "半年付", 13000},
        {"year_price", "年付", 24000},
        {"reset_price", "重置流量", 1200}}},
      {3,
       "旗舰版",
       500,
       5,
       false,
       4,
       {"每月 500 GB 流量", "同时在线 5 台设备", "全部节点与游戏专线", "优先客服"},
       {{"month_price", "月付", 4500},
        {"year_price", "年付", 45000},
        {"reset_price", "重置流量", 2000}}},
      {4,
       "限量特惠版",
       150,
       2,
       true,
       0,
       {"每月 150 GB 流量", "同时在线 2 台设备"},
       {{"year_price", "年付", 9900}}},
  };
  return table;
}

// The pointer leads into the static table and stays valid; it is null for an unknown id, so
// callers check it first.
const SamplePlan* findPlan(qint64 id) {
  for (const SamplePlan& plan : planTable()) {
    if (plan.id == id) return &plan;
  }
  return nullptr;
}

}  // namespace

Json plans(qint64 currentPlanId, bool renewCurrent) {
  Json list = Json::array();
  for (const SamplePlan& plan : planTable()) {
    Json periods = Json::array();
    for (const SamplePeriod& period : plan.periods) {
      periods.push_back({{"key", period.key}, {"label", period.label}, {"amount", period.amount}});
    }
    Json features = Json::array();
    for (const char* feature : plan.features) features.push_back(feature);
    list.push_back({
        {"id", plan.id},
        {"name", plan.name},
        {"features", features},
        {"content", std::string("<p>") + plan.name + "：每月 <b>" + std::to_string(plan.trafficGb) +
                        " GB</b> 流量，同时在线 <b>" + std::to_string(plan.devices) +
                        " 台设备</b>。</p><ul><li>不限速</li>"
                        "<li>每月 1 日重置流量</li></ul>"},
        {"traffic_gb", plan.trafficGb},
        {"devices", plan.devices},
        {"periods", periods},
        {"renew", !plan.soldOut && (renewCurrent || plan.id != currentPlanId)},
        {"current", plan.id == currentPlanId},
        {"reset_method", plan.resetMethod},
        {"sold_out", plan.soldOut},
    });
  }
  return list;
}

// Both fee fields are optional: the first method has neither, the second only a percentage, the
// third a zero percentage with a fixed fee.
Json payMethods() {
  return Json::array({
      {{"id", 1}, {"name", "支付宝"}},
      {{"id", 2}, {"name", "微信支付"}, {"fee_percent", 1.5}},
      {{"id", 3}, {"name", "USDT (TRC20)"}, {"fee_percent", 0}, {"fee_fixed", 100}},
  });
}

// The MATCH entry comes last because it takes whatever the earlier rules left. One entry is marked
// unsupported so that this case occurs too.
Json defaultRules() {
  return Json::array({
      {{"type", "DOMAIN-SUFFIX"}, {"value", "lan"}, {"target", "direct"}, {"supported", true}},
      {{"type", "IP-CIDR"}, {"value", "192.168.0.0/16"}, {"target", "direct"}, {"supported", true}},
      {{"type", "IP-CIDR"}, {"value", "10.0.0.0/8"}, {"target", "direct"}, {"supported", true}},
      {{"type", "DOMAIN-KEYWORD"}, {"value", "ads"}, {"target", "block"}, {"supported", true}},
      {{"type", "DOMAIN-SUFFIX"}, {"value", "cn"}, {"target", "direct"}, {"supported", true}},
      {{"type", "PROCESS-NAME"}, {"value", "Thunder"}, {"target", "direct"}, {"supported", false}},
      {{"type", "GEOIP"}, {"value", "CN"}, {"target", "direct"}, {"supported", true}},
      {{"type", "MATCH"}, {"value", ""}, {"target", "proxy"}, {"supported", true}},
  });
}

Json initialAdvanced() {
  return {
      {"custom_rules", Json::array({
                           {{"id", "5f2c9a0e6b7d4c1e8a3f0b9d2e4c6a81"},
                            {"type", "DOMAIN-SUFFIX"},
                            {"value", "example.org"},
                            {"target", "direct"}},
                           {{"id", "b71e04d3c2a94f6e9d8c7b6a5f4e3d21"},
                            {"type", "DOMAIN"},
                            {"value", "tracker.example.net"},
                            {"target", "block"}},
                       })},
      {"chain_enabled", false},
      {"chains", Json::array()},
      {"lan_share", false},
      {"lan_port", 7890},
  };
}

std::string planName(qint64 planId) {
  const SamplePlan* plan = findPlan(planId);
  return plan ? plan->name : "";
}

// Returns -1 when the plan is unknown or does not offer the period, as with quarter_price for plan
// 3. Sold-out plans still report their price, so availability has to be checked separately.
qint64 periodAmount(qint64 planId, const std::string& period) {
  const SamplePlan* plan = findPlan(planId);
  if (!plan) return -1;
  for (const SamplePeriod& candidate : plan->periods) {
    // Compares text, not pointers, since one side is a std::string.
    if (candidate.key == period) return candidate.amount;
  }
  return -1;
}

std::string periodLabel(qint64 planId, const std::string& period) {
  const SamplePlan* plan = findPlan(planId);
  if (!plan) return "";
  for (const SamplePeriod& candidate : plan->periods) {
    if (candidate.key == period) return candidate.label;
  }
  return "";
}

qint64 planTrafficGb(qint64 planId) {
  const SamplePlan* plan = findPlan(planId);
  return plan ? plan->trafficGb : 0;
}

// The 0 covers unknown keys and also reset_price, which is listed among a plan's periods but adds
// no validity.
int periodMonths(const std::string& period) {
  if (period == "month_price") return 1;
  if (period == "quarter_price") return 3;
  if (period == "half_year_price") return 6;
  if (period == "year_price") return 12;
  return 0;
}

// 0 stands for an unknown plan as well as for one without a reset cycle; a caller cannot tell the
// two apart.
int resetCycleMonths(qint64 planId) {
  const SamplePlan* plan = findPlan(planId);
  if (!plan) return 0;
  if (plan->resetMethod == 1) return 1;
  if (plan->resetMethod == 4) return 12;
  return 0;
}

QByteArray logoPng() {
  // A rounded square in the sample brand colour with a white "Y" of strokes;
  // shapes only, so no font (and no GUI application) is needed.
  QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the area outside the rounded corners has to be cleared
  // first.
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is saved, so all drawing is finished by
    // then.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    painter.fillPath(square, QColor(0x25, 0x63, 0xEB));
    QPen pen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath mark;
    mark.moveTo(36, 32);
    mark.lineTo(64, 66);
    mark.lineTo(92, 32);
    // Starts a second stroke at the fork, so the stem is drawn without retracing an arm.
    mark.moveTo(64, 66);
    mark.lineTo(64, 98);
    painter.drawPath(mark);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file suffix to derive it from.
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace SampleData
