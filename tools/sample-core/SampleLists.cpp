/*
 * Builds long JSON lists of orders, tickets, notices, conversation messages, custom rules and
 * commissions. Each function loops over i and derives its varying fields from i by arithmetic, so
 * the same arguments give the same list and nothing is kept between calls. Names and texts are
 * picked from fixed tables by remainder, which ties each table's length to the modulus used in the
 * loops. Times are in seconds, counted back from the caller's moment or, for notices, from a fixed
 * one. A count of zero gives an empty array, not null.
 */
#include "SampleLists.h"

#include <cstdio>
#include <string>

namespace SampleLists {

namespace {

constexpr qint64 kHour = 3600;

const char* const kPlans[] = {"轻量套餐", "<b>标准</b>套餐", "高级套餐", "家庭套餐"};
const char* const kPeriods[] = {"month_price", "quarter_price", "year_price"};
// Parallel to kPeriods: the same index must stand for the same period in both.
const char* const kPeriodLabels[] = {"月付", "季付", "年付"};

const char* const kSubjects[] = {
    "无法连接节点",
    "订阅更新后日本节点连不上，换过 Wi-Fi 和 4G 都一样，测速一直超时",
    "发票抬头怎么修改？",
    "<b>退款</b>申请",
    "续费后流量没有重置，已经等了一个小时，请帮忙看一下是什么原因",
};

const char* const kMessageTexts[] = {
    "好的，谢谢。",
    "您好，请先在设置里更新节点列表，再试一次延迟测试。如果仍然超时，请把日志导出发给我们。",
    "更新订阅以后日本的节点都连不上，日志里有 <error> timeout 字样。\n换过 Wi-Fi 和 4G 都一样。",
    "已经试过了，还是不行。",
    "我们已经把您的账号切换到新的线路组，请重新连接后再试。\n如有问题请随时回复。",
};

std::string number(const char* prefix, long long n) {
  return prefix + std::to_string(n);
}

}  // namespace

Json orders(int count, qint64 nowS) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    const int plan = i % 4;
    const int period = i % 3;
    // The first match wins: i = 38 fits both i % 7 == 3 and i % 11 == 5 and gets 2, while i = 150
    // fits i % 7 == 3 but stays 0.
    const int status = i % 25 == 0 ? 0 : (i % 7 == 3 ? 2 : (i % 11 == 5 ? 4 : 3));
    char tradeNo[32];
    // Counts down from 20250900000000 (i = 0) to 20250899999999 (i = 1), so numbers are unique and
    // newer orders have higher ones.
    std::snprintf(tradeNo, sizeof tradeNo, "2025%010d", 900000000 - i);
    list.push_back({{"trade_no", tradeNo},
                    {"plan_name", kPlans[plan]},
                    {"period", kPeriods[period]},
                    {"period_label", kPeriodLabels[period]},
                    {"total", 1500 + plan * 1000 + period * 3000},
                    {"discount", 0},
                    {"balance", i % 5 == 0 ? 200 : 0},
                    {"surplus", 0},
                    {"handling", 0},
                    {"status", status},
                    {"created_at", nowS - (i + 1) * 13 * kHour}});
  }
  return list;
}

Json tickets(int count, qint64 nowS) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    const qint64 at = nowS - (i + 10) * 20 * kHour;
    const std::string text = kMessageTexts[i % 5];
    Json ticket = {
        {"id", 1000 + count - i},
        {"subject", std::string(kSubjects[i % 5]) + " #" + std::to_string(count - i)},
        {"level", i % 3},
        {"closed", true},
        {"replied", i % 4 != 0},
        {"updated_at", at},
        {"messages", Json::array({{{"message", text}, {"is_me", true}, {"created_at", at}}})}};
    // Tickets 5, 11, 17 and so on lack the key altogether rather than having an empty preview.
    if (i % 6 != 5) ticket["preview"] = text;
    list.push_back(std::move(ticket));
  }
  return list;
}

Json notices(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    const qint64 at = 1764547200 - (i + 1) * 86400LL;
    Json lines =
        i % 3 == 0
            ? Json::array(
                  {"维护通知：",
                   "<b>东京</b>节点将于今晚 23:00 至 23:30 进行线路升级，期间可能短暂中断。"})
            : Json::array({number("新增节点 ", i)});
    list.push_back({{"id", 1000 + count - i},
                    {"title", number("公告 ", count - i)},
                    {"lines", lines},
                    {"content", "<p>" + number("第 ", count - i) + " 条公告的正文。</p>"},
                    {"created_at", at}});
  }
  return list;
}

Json messages(int count, qint64 beforeS) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    // With a count of 3 the messages lie 1800, 1200 and 600 seconds before beforeS.
    list.push_back({{"message", std::string(kMessageTexts[i % 5])},
                    {"is_me", i % 2 == 0},
                    {"created_at", beforeS - (count - i) * 600LL}});
  }
  return list;
}

Json customRules(int count) {
  static const char* const kTypes[] = {"DOMAIN-SUFFIX", "DOMAIN", "IP-CIDR"};
  static const char* const kTargets[] = {"direct", "proxy", "block"};
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    char id[40];
    // The first 24 digits are the same in each id and the last eight hold i; with the terminator
    // that is 33 of the 40 bytes.
    std::snprintf(id, sizeof id, "%024x%08x", 0xa11, i);
    const std::string value =
        i % 3 == 2 ? "10." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) + ".0/24"
                   : "site" + std::to_string(i) + (i % 3 ? ".example.net" : ".example.com");
    list.push_back(
        {{"id", id}, {"type", kTypes[i % 3]}, {"value", value}, {"target", kTargets[i % 3]}});
  }
  return list;
}

Json commissions(int count, qint64 nowS) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    // Amounts are multiples of 500, so the fifth taken below is exact: 1500 gives 300.
    const qint64 amount = 1500 + (i % 7) * 1000;
    list.push_back({{"order_amount", amount},
                    {"get_amount", amount / 5},
                    {"created_at", nowS - (i + 31) * 86400LL}});
  }
  return list;
}

}  // namespace SampleLists
