// Main-thread cost of the pages whose lists are cards or rows of their own:
// the order list, the ticket list, the notices, the custom rules, the
// invitation's commission log and the conversation of one ticket, at 1,000
// and 10,000 records. Each page is opened at 760×560 as a user opens it and
// measured until its list is on screen (the answer read over the socket and
// decoded on the core link's workers, then shown and painted); then reloaded
// with the same answer, and with an answer in which one record changed. What
// is measured is the main thread's CPU time (a frame has 16 ms); "rss MB" is
// the resident memory with the page on screen.
// Run by hand, in a Release build:
//   build/<dir>/bench/yarvo_bench_CardListsBench
// YARVO_BENCH_ITERATIONS sets the iterations of each case (default 5).
#include "BenchMain.h"
#include "BenchModel.h"
#include "harness/AwaitTask.h"
#include "harness/CoreIdle.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "network/RulesPage.h"
#include "shop/OrdersPage.h"
#include "support/NoticesPage.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "wallet/InvitePage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kNow = 1'760'000'000;  // seconds

QByteArray num(qint64 n) { return QByteArray::number(n); }

// The answers; `round` changes one record (the first) from one round to the next.
QByteArray orders(int n, int round) {
  QByteArray json = "[";
  for (int i = 0; i < n; ++i) {
    if (i) json += ',';
    const int status = i % 7 == 0 ? 0 : (i % 3 == 0 ? 2 : 3);
    json += R"({"trade_no":"2026)" + num(100000000 + i) + R"(","plan_name":"<b>Pro</b> )" + num(i % 5) +
            R"(","period":"month_price","total":)" + num(1500 + (i == 0 ? round : 0)) +
            R"(,"balance":)" + num(i % 4 * 100) + R"(,"status":)" + num(status) + R"(,"created_at":)" +
            num(kNow - i * 3600) + "}";
  }
  return json + "]";
}

QByteArray tickets(int n, int round) {
  QByteArray json = "[";
  for (int i = 0; i < n; ++i) {
    if (i) json += ',';
    // Some subjects wrap onto a second line; some tickets have no preview.
    const QByteArray subject = i % 4 == 0 ? "订阅更新后日本节点连不上，换过网络也一样，测速一直超时，请帮忙看看 " + num(i)
                                          : "无法连接节点 " + num(i);
    json += R"({"id":)" + num(10 + i) + R"(,"subject":")" + subject + R"(","level":)" + num(i % 3) +
            R"(,"closed":)" + (i > 0 ? "true" : "false") + R"(,"replied":)" +
            (i % 2 ? "true" : "false") + R"(,"updated_at":)" + num(kNow - i * 600 + (i == 0 ? round : 0));
    if (i % 5 != 4) json += R"(,"preview":"您好，请先在设置里更新节点列表)" + num(i) + "\"";
    json += "}";
  }
  return json + "]";
}

QByteArray notices(int n, int round) {
  QByteArray json = "[";
  for (int i = 0; i < n; ++i) {
    if (i) json += ',';
    const QByteArray lines = i % 3 == 0 ? R"(["维护通知：", "<b>东京</b> 节点将于今晚 23:00 至 23:30 进行线路升级，期间可能短暂中断，请切换到其他节点使用。"])"
                                        : R"(["新增节点 )" + num(i) + R"("])";
    json += R"({"id":)" + num(1 + i) + R"(,"title":"公告 )" + num(i) + (i == 0 ? " · " + num(round) : "") +
            R"(","lines":)" + lines + R"(,"content":"<p>正文</p>","created_at":)" + num(kNow - i * 86400) + "}";
  }
  return json + "]";
}

QByteArray customRules(int n, int round) {
  static const char* const kTypes[] = {"DOMAIN-SUFFIX", "DOMAIN", "IP-CIDR"};
  static const char* const kTargets[] = {"direct", "proxy", "block"};
  QByteArray rules = "[";
  for (int i = 0; i < n; ++i) {
    if (i) rules += ',';
    const QByteArray value =
        i % 3 == 2 ? "10." + num(i / 256 % 256) + "." + num(i % 256) + ".0/24" : "site" + num(i) + ".example.com";
    rules += R"({"id":")" + QByteArray::number(0x1000000 + i, 16).rightJustified(32, '0') + R"(","type":")" +
             kTypes[i % 3] + R"(","value":")" + value + (i == 0 ? num(round) : QByteArray()) + R"(","target":")" +
             kTargets[(i + (i == 0 ? round : 0)) % 3] + "\"}";
  }
  return rules + "]";
}

QByteArray advanced(int n, int round) {
  return R"({"settings":{"custom_rules":)" + customRules(n, round) + R"(},"nodes":[]})";
}

QByteArray ruleListing(int n, int round) {
  QByteArray lines = "[";
  for (int i = 0; i < 400; ++i) {
    if (i) lines += ',';
    lines += R"({"type":"DOMAIN-SUFFIX","value":"cn-site)" + num(i) + R"(.example","target":"direct"})";
  }
  lines += "]";
  return R"({"custom":)" + customRules(n, round) + R"(,"default":)" + lines + R"(,"builtin":true})";
}

QByteArray invite(int n, int round) {
  QByteArray logs = "[";
  for (int i = 0; i < n; ++i) {
    if (i) logs += ',';
    logs += R"({"order_amount":)" + num(2500 + i % 7 * 500) + R"(,"get_amount":)" +
            num(500 + i % 7 * 100 + (i == 0 ? round : 0)) + R"(,"created_at":)" + num(kNow - i * 7200) + "}";
  }
  logs += "]";
  return R"({"code":"YV7K2Q","link":"https://panel.example.com/#/register?code=YV7K2Q","registered":)" + num(n) +
         R"(,"valid":2,"pending":560,"rate":20,"available":380,"logs":)" + logs +
         R"(,"withdraw_open":true,"withdraw_methods":["支付宝","USDT"]})";
}

QByteArray conversation(int n, int round) {
  QByteArray messages = "[";
  for (int i = 0; i < n; ++i) {
    if (i) messages += ',';
    const QByteArray text =
        i % 4 == 0 ? R"(更新订阅以后日本的节点都连不上，日志里有 <error> timeout 字样。\n换过 Wi-Fi 和 4G 都一样。)"
                   : (i % 4 == 1 ? "您好，请先在设置里更新节点列表，再试一次延迟测试。如果仍然超时，请把日志导出发给我们。"
                                 : "好的，谢谢 " + num(i));
    messages += R"({"message":")" + text + (i == n - 1 ? " " + num(round) : QByteArray()) + R"(","is_me":)" +
                (i % 2 ? "false" : "true") + R"(,"created_at":)" + num(kNow - (n - i) * 60) + "}";
  }
  messages += "]";
  return R"({"id":7,"subject":"日本节点连不上","level":1,"closed":false,"replied":true,"updated_at":)" + num(kNow) +
         R"(,"messages":)" + messages + "}";
}

int iterations() {
  const int n = qEnvironmentVariableIntValue("YARVO_BENCH_ITERATIONS");
  return n > 0 ? n : 5;
}

void drain() { waitForCoreIdle(600'000); }

// A signed-in model on a stand-in core whose answers come from `answer` with
// the record count and the current round.
class World {
 public:
  using Answer = std::function<QByteArray(const QString& target, int n, int round)>;

  World(int n, Answer answer)
      : n_(n), answer_(std::move(answer)), bench_([this](const RecordedRequest& request) { return reply(request); }) {
    awaitTask(model().start());
    drain();
  }
  ~World() {
    drain();
    bench_.reset();
  }

  AppModel& model() { return bench_.model(); }
  void nextRound() { round_.fetch_add(1); }

 private:
  ScriptedReply reply(const RecordedRequest& request) {
    if (request.target == QLatin1String("/v1/hello")) return ScriptedReply::json(R"({"logged_in":true})");
    if (request.target.endsWith(QLatin1String("?cached=1"))) return ScriptedReply::json("null");
    const QByteArray body = answer_(request.target, n_, round_.load());
    return ScriptedReply::json(body.isEmpty() ? QByteArray("null") : body);
  }

  const int n_;
  const Answer answer_;
  std::atomic<int> round_{0};
  BenchModel bench_;
};

// The answer of a page that asks one path.
World::Answer answerAt(const char* path, QByteArray (*make)(int n, int round)) {
  return [path = QString::fromLatin1(path), make](const QString& target, int n, int round) {
    return target == path ? make(n, round) : QByteArray();
  };
}

// A page's own reload, asking the core again.
template <class Page>
void reloadForced(QWidget* page, AppModel&) {
  awaitTask(static_cast<Page*>(page)->load(true));
}

// One list page: how it is made, what the core answers, how it reloads.
struct PageKind {
  QStringList cacheKeys;
  World::Answer answer;
  std::function<QWidget*(AppModel&)> make;
  std::function<void(QWidget*, AppModel&)> reload;
  QSize size{760, 560};
};

const PageKind& kind(const QString& name) {
  static const QHash<QString, PageKind> kinds = {
      {QStringLiteral("orders"),
       {{QStringLiteral("orders")},
        answerAt("/v1/orders", orders),
        [](AppModel& m) -> QWidget* { return new OrdersPage(m); },
        reloadForced<OrdersPage>}},
      {QStringLiteral("tickets"),
       {{QStringLiteral("tickets")},
        answerAt("/v1/tickets", tickets),
        [](AppModel& m) -> QWidget* { return new TicketsPage(m); },
        reloadForced<TicketsPage>}},
      {QStringLiteral("notices"),
       {{QStringLiteral("notices")},
        answerAt("/v1/notices", notices),
        [](AppModel& m) -> QWidget* { return new NoticesPage(m); },
        // The notices have no forced load: a stale entry makes the next load ask.
        [](QWidget* page, AppModel& m) {
          m.markStale({QStringLiteral("notices")});
          awaitTask(static_cast<NoticesPage*>(page)->load());
        }}},
      {QStringLiteral("rules"),
       {{},
        [](const QString& target, int n, int round) {
          if (target == QLatin1String("/v1/advanced")) return advanced(n, round);
          if (target == QLatin1String("/v1/rules")) return ruleListing(n, round);
          return QByteArray();
        },
        [](AppModel& m) -> QWidget* { return new RulesPage(m); },
        [](QWidget* page, AppModel& m) { awaitTask(static_cast<RulesPage*>(page)->store()->load(m, true)); }}},
      {QStringLiteral("commissions"),
       {{QStringLiteral("invite")},
        answerAt("/v1/invite", invite),
        [](AppModel& m) -> QWidget* { return new InvitePage(m); },
        reloadForced<InvitePage>}},
      {QStringLiteral("messages"),
       {{QStringLiteral("ticket.7")},
        answerAt("/v1/tickets/get", conversation),
        [](AppModel& m) -> QWidget* { return new TicketChat(m, 7, {}); },
        [](QWidget* page, AppModel&) { awaitTask(static_cast<TicketChat*>(page)->load()); },
        {600, 560}}},
  };
  return *kinds.constFind(name);
}

std::unique_ptr<QWidget> openPage(const PageKind& k, AppModel& m) {
  std::unique_ptr<QWidget> page(k.make(m));
  page->resize(k.size);
  page->show();
  drain();
  page->repaint();
  return page;
}

void FirstShow(benchmark::State& state, const QString& name) {
  const PageKind& k = kind(name);
  World world(int(state.range(0)), k.answer);
  double rss = 0;
  for (auto _ : state) {
    world.model().forget(k.cacheKeys);
    const double before = mainThreadSeconds();
    std::unique_ptr<QWidget> page = openPage(k, world.model());
    state.SetIterationTime(mainThreadSeconds() - before);
    rss = memoryMB("Rss");
    page.reset();
    drain();
  }
  state.counters["rss MB"] = rss;
}

// changed: every reload answers with the first record changed.
void Reload(benchmark::State& state, const QString& name, bool changed) {
  const PageKind& k = kind(name);
  World world(int(state.range(0)), k.answer);
  std::unique_ptr<QWidget> page = openPage(k, world.model());
  for (auto _ : state) {
    if (changed) world.nextRound();
    const double before = mainThreadSeconds();
    k.reload(page.get(), world.model());
    drain();
    page->repaint();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

void registerAll() {
  for (const char* name : {"orders", "tickets", "notices", "rules", "commissions", "messages"}) {
    const QString list = QString::fromLatin1(name);
    const auto add = [&](const std::string& what, auto run) {
      benchmark::RegisterBenchmark((what + "/" + name).c_str(), run)
          ->ArgName("records")
          ->Arg(1000)
          ->Arg(10000)
          ->UseManualTime()
          ->Iterations(iterations())
          ->Unit(benchmark::kMillisecond);
    };
    add("FirstShow", [list](benchmark::State& state) { FirstShow(state, list); });
    add("Reload", [list](benchmark::State& state) { Reload(state, list, false); });
    add("ReloadOneChanged", [list](benchmark::State& state) { Reload(state, list, true); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
  QApplication app(argc, argv);
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
