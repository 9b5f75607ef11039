// Main-thread cost of one refresh of the two long lists of the network pages,
// as the pages do it: the core's answer read over the socket and decoded on
// the core link's workers, compared with the rows shown off the main thread,
// then applied to the view and the visible rows painted. What is measured is
// the main thread's CPU time only (the budget of a frame is 16 ms).
//   - the live connections, 10,000 of them: every counter moves, 25 end and
//     25 begin between two refreshes;
//   - the log at 10,000 lines: the core's window moves on by 5 lines.
// The first load of each list (everything new) is measured too; that of the
// connections as the program does it, the one read the page starts as it is
// shown, and its longest turn is reported again beside the refreshes'. Two
// reads of the connections crossing (a close's read over the timer's) are a
// case of their own. Next to the main thread's time each refresh reports the
// longest turn of the main thread's event loop (a paint counts as one), the
// load average of the machine, the client's CPU time on all
// its threads (the workers decode and compare; the stand-in core's threads
// are left out), and the memory the process holds once the page is gone and
// its lists are freed: resident and private, with the private memory before
// the page came for comparison. The yardstick of the connections' CPU is the
// reader alone: the same answer decoded into its records on one thread, with
// nothing read, compared or shown (ConnectionsReaderAlone10000).
// Run by hand, in a Release build.
#include "BenchMain.h"
#include "TurnWatch.h"
#include "core/Heap.h"
#include "core/OffMain.h"
#include "harness/AwaitTask.h"
#include "harness/CoreIdle.h"
#include "harness/StandInCore.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Tasks.h"
#include "network/ActivityPage.h"
#include "network/ConnListModel.h"
#include "network/ConnListView.h"
#include "network/LogView.h"
#include "network/LogsPage.h"
#include "network/NetworkFeature.h"
#include "network/RulesPage.h"
#include "network/SettingsPage.h"
#include "shell/MainView.h"
#include "ui/rows/LookRow.h"
#include "ui/lists/VirtualGrid.h"

#include "core/AnswerTypes.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <memory>

namespace {

constexpr int kConnections = 10000;
constexpr int kChurn = 25;
constexpr int kLogLines = 10000;
constexpr int kLogStep = 5;

// The connections of refresh `round`: ids shift by kChurn a round, counters grow.
QByteArray connections(int round) {
  QByteArray json = "[";
  const qint64 start = 1'700'000'000'000;
  for (int i = 0; i < kConnections; ++i) {
    const int id = round * kChurn + i;
    if (i) json += ',';
    json += R"({"id":"conn-)" + QByteArray::number(id) + R"(","host":"host-)" + QByteArray::number(id) +
            R"(.example.com","network":"tcp","protocol":"tls","process":"Browser","route":"Tokyo 01",)" +
            R"("up":)" + QByteArray::number(qint64(id) * 31 + round * 1000) + R"(,"down":)" +
            QByteArray::number(qint64(id) * 977 + round * 50000) + R"(,"created_at":)" +
            QByteArray::number(start + id * 10) + R"(,"live":true})";
  }
  return json + "]";
}

// The lines of the log window and the custom rules the stand-in answers
// with; a bench of a longer log or list sets them before it makes its world.
int logLineCount = kLogLines;
int customRuleCount = 10;

// The log window of refresh `round`.
QByteArray logLines(int round) {
  QByteArray json = R"({"verbose":false,"lines":[)";
  const qint64 start = 1'700'000'000'000;
  for (int i = 0; i < logLineCount; ++i) {
    const int n = round * kLogStep + i;
    if (i) json += ',';
    json += R"({"level":)" + QByteArray::number(2 + n % 3) + R"(,"source":"core","at":)" +
            QByteArray::number(start + n * 250) + R"(,"text":"dial tcp 203.0.113.)" + QByteArray::number(n % 250) +
            R"(:443: connection to the upstream node timed out after 5 s, attempt )" + QByteArray::number(n) +
            "\"}";
  }
  return json + "]}";
}

// The settings document with customRuleCount rules of about a hundred bytes.
QByteArray rulesDocument() {
  QByteArray json = R"({"settings":{"custom_rules":[)";
  for (int i = 0; i < customRuleCount; ++i) {
    if (i) json += ',';
    json += R"({"id":"rule-)" + QByteArray::number(i) +
            R"(","type":"DOMAIN-SUFFIX","value":"host-)" + QByteArray::number(i) +
            R"(.example.com","target":")" + (i % 3 ? "proxy" : "direct") + "\"}";
  }
  return json + R"(]},"nodes":[]})";
}

// A model on a stand-in core that answers with the answers of the current
// round, made before the round is measured (the stand-in runs in this process).
struct World {
  World() : core(StandInCore::Options{QString(), false}) {
    nextRound(0);
    rulesAnswer = rulesDocument();
    core.setHandler([this](const RecordedRequest& request) {
      const std::lock_guard lock(mutex);
      if (request.target == QLatin1String("/v1/hello")) return ScriptedReply::json(R"({"logged_in":true})");
      if (request.target == QLatin1String("/v1/connections")) return ScriptedReply::json(connectionsAnswer);
      if (request.target == QLatin1String("/v1/logs")) return ScriptedReply::json(logAnswer);
      if (request.target == QLatin1String("/v1/advanced")) return ScriptedReply::json(rulesAnswer);
      if (request.target == QLatin1String("/v1/rules"))
        return ScriptedReply::json(R"({"default":[{"type":"MATCH","target":"proxy"}]})");
      return ScriptedReply::json("null");
    });
    AppModel::Environment environment;
    environment.clock = &clock;
    environment.defaults = &defaults;
    environment.socketPaths = QStringList{core.socketPath()};
    model = std::make_unique<AppModel>(QStringLiteral("bench"), environment);
    CoreStatus running;
    running.state = QStringLiteral("running");
    model->setStatus(running);
  }

  void nextRound() { nextRound(++round); }
  QByteArray logNow() {
    const std::lock_guard lock(mutex);
    return logAnswer;
  }

 private:
  void nextRound(int r) {
    QByteArray connectionsNext = connections(r);
    QByteArray logNext = logLines(r);
    const std::lock_guard lock(mutex);
    connectionsAnswer = std::move(connectionsNext);
    logAnswer = std::move(logNext);
  }

  int round = 0;
  std::mutex mutex;
  QByteArray connectionsAnswer;
  QByteArray logAnswer;
  QByteArray rulesAnswer;

 public:
  QTemporaryDir folder;
  Defaults defaults{folder.path() + QStringLiteral("/d.ini")};
  VirtualClock clock;  // no page timer fires while measuring
  StandInCore core;
  std::unique_ptr<AppModel> model;
};

// Per refresh: the client's CPU time (the whole process less the stand-in
// core), as a counter beside the main thread's time that the benchmark reports.
class ProcessCpu {
 public:
  explicit ProcessCpu(const StandInCore& core) : core_(core) {}
  void start() { started_ = ClientSeconds::now(core_); }
  void stop() { total_ += ClientSeconds::now(core_).total() - started_.total(); }
  void report(benchmark::State& state) const {
    state.counters["client CPU ms"] = benchmark::Counter(total_ * 1000, benchmark::Counter::kAvgIterations);
  }

 private:
  const StandInCore& core_;
  ClientSeconds started_;
  double total_ = 0;
};

// Turns the loop as the program does until `done` holds and the workers are
// at rest, and a few turns more for the paints that follow.
void loopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QElapsedTimer waited;
  waited.start();
  int quiet = 0;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    quiet = done() && CoreClient::pool().activeThreadCount() == 0 ? quiet + 1 : 0;
    if (quiet >= 5 || waited.elapsed() > 60'000) loop.quit();
  });
  check.start(1);
  loop.exec();
}

// After the page opened: until the load its showing started has put every
// connection in the list.
void loopUntilShown(ActivityPage& page) {
  loopUntil([&page] { return page.listModel()->rowCount() == kConnections; });
}

QCoro::Task<> counted(QCoro::Task<> task, int& done) {
  co_await std::move(task);
  ++done;
}

// Lets the page go, waits until the workers have freed its lists, and reports
// the memory the process keeps.
template <class Page>
void reportMemoryAfter(benchmark::State& state, std::unique_ptr<Page>& page, double privateBefore) {
  page.reset();
  waitForCoreIdle(60'000);
  // Four seconds for what the program does soon after a page goes.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 4000) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  waitForCoreIdle(60'000);
  state.counters["private MB before"] = privateBefore;
  state.counters["private MB after page"] = privateMB();
  state.counters["RSS MB after page"] = memoryMB("Rss");
}

template <class Page>
std::unique_ptr<Page> shownPage(AppModel& model) {
  auto page = std::make_unique<Page>(model);
  page->resize(900, 700);
  page->show();
  return page;
}

void ConnectionsRefresh10000(benchmark::State& state) {
  World world;
  const double privateBefore = privateMB();
  std::unique_ptr<ActivityPage> page;
  // The first load, as the page opening starts it, reported beside the refreshes.
  TurnWatch firstLoad;
  firstLoad.turn([&] { page = shownPage<ActivityPage>(*world.model); });
  const double openMs = firstLoad.longestMs();
  firstLoad.loop([&] { loopUntilShown(*page); });
  firstLoad.turn([&] { page->listView()->viewport()->repaint(); });
  ProcessCpu cpu(world.core);
  TurnWatch turns;
  for (auto _ : state) {
    world.nextRound();
    const double before = mainThreadSeconds();
    cpu.start();
    turns.loop([&] { awaitTask(page->load()); });
    turns.turn([&] { page->listView()->viewport()->repaint(); });
    cpu.stop();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  state.counters["rows"] = page->listModel()->rowCount();
  cpu.report(state);
  turns.report(state);
  state.counters["open turn ms"] = openMs;
  state.counters["first load longest turn ms"] = firstLoad.longestMs();
  reportLoad(state);
  reportMemoryAfter(state, page, privateBefore);
}
BENCHMARK(ConnectionsRefresh10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void ConnectionsFirstLoad10000(benchmark::State& state) {
  World world;
  TurnWatch opens;
  TurnWatch turns;
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    std::unique_ptr<ActivityPage> page;
    opens.turn([&] { page = shownPage<ActivityPage>(*world.model); });
    turns.loop([&] { loopUntilShown(*page); });
    turns.turn([&] { page->listView()->viewport()->repaint(); });
    state.SetIterationTime(mainThreadSeconds() - before);
    state.PauseTiming();
    page.reset();
    waitForCoreIdle(60'000);
    state.ResumeTiming();
  }
  state.counters["open turn ms"] = opens.longestMs();
  turns.report(state);
  reportLoad(state);
}
BENCHMARK(ConnectionsFirstLoad10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two reads of the connections crossing, as the read after a close does over
// the timer's: the second answer to come back finds the rows it was compared
// with replaced by the first one's.
void ConnectionsCrossingLoads10000(benchmark::State& state) {
  World world;
  auto page = shownPage<ActivityPage>(*world.model);
  loopUntilShown(*page);
  TurnWatch turns;
  for (auto _ : state) {
    world.nextRound();
    const double before = mainThreadSeconds();
    int done = 0;
    turns.loop([&] {
      Tasks::spawn(counted(page->load(), done));
      Tasks::spawn(counted(page->load(), done));
      loopUntil([&done] { return done == 2; });
    });
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  turns.report(state);
  reportLoad(state);
}
BENCHMARK(ConnectionsCrossingLoads10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The yardstick: the project's reader decoding one refresh's answer into its
// records, alone on the calling thread.
void ConnectionsReaderAlone10000(benchmark::State& state) {
  int round = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QByteArray answer = connections(++round);
    state.ResumeTiming();
    const double before = mainThreadSeconds();
    auto decoded = Wire::decodeAnswer<std::optional<QList<ConnItem>>>(answer);
    state.SetIterationTime(mainThreadSeconds() - before);
    records = decoded && *decoded ? std::size_t((*decoded)->size()) : 0;
    state.PauseTiming();
    decoded.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = double(records);
  reportLoad(state);
}
BENCHMARK(ConnectionsReaderAlone10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void LogRefresh10000Lines(benchmark::State& state) {
  World world;
  const double privateBefore = privateMB();
  auto page = shownPage<LogsPage>(*world.model);
  awaitTask(page->load());
  ProcessCpu cpu(world.core);
  for (auto _ : state) {
    world.nextRound();
    const double before = mainThreadSeconds();
    cpu.start();
    awaitTask(page->load());
    page->view()->viewport()->repaint();
    cpu.stop();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
  state.counters["lines"] = double(page->view()->ids().size());
  cpu.report(state);
  reportMemoryAfter(state, page, privateBefore);
}
BENCHMARK(LogRefresh10000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

void LogFirstLoad10000Lines(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    auto page = shownPage<LogsPage>(*world.model);
    const double before = mainThreadSeconds();
    awaitTask(page->load());
    page->view()->viewport()->repaint();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}
BENCHMARK(LogFirstLoad10000Lines)->UseManualTime()->Unit(benchmark::kMillisecond);

// The log page opened on a log of range(0) lines, as the program opens it:
// the longest turn of the main thread until every line is in the view, then
// the longest turn of refreshes that move the window on by 5 lines. The
// yardstick is the same page at 10,000 lines in the same run; the turn that
// makes the page (the first one of the run also loads the log's font) is
// also given alone.
void LogOpenLongestTurn(benchmark::State& state) {
  logLineCount = int(state.range(0));
  {
    World world;
    TurnWatch opens;
    TurnWatch makes;
    TurnWatch refreshes;
    for (auto _ : state) {
      std::unique_ptr<LogsPage> page;
      const double before = mainThreadSeconds();
      opens.turn([&] { makes.turn([&] { page = shownPage<LogsPage>(*world.model); }); });
      opens.loop([&] {
        loopUntil([&] {
          return page->view()->ids().size() == logLineCount;
        });
      });
      opens.turn([&] { page->view()->viewport()->repaint(); });
      state.SetIterationTime(mainThreadSeconds() - before);
      for (int refresh = 0; refresh < 3; ++refresh) {
        world.nextRound();
        refreshes.loop([&] { awaitTask(page->load()); });
        refreshes.turn([&] { page->view()->viewport()->repaint(); });
      }
      page.reset();
      waitForCoreIdle(60'000);
    }
    state.counters["lines"] = logLineCount;
    state.counters["open longest turn ms"] = opens.longestMs();
    state.counters["page making turn ms"] = makes.longestMs();
    state.counters["refresh longest turn ms"] = refreshes.longestMs();
    reportLoad(state);
  }
  logLineCount = kLogLines;
}
BENCHMARK(LogOpenLongestTurn)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QCoro::Task<std::optional<LogList>> decodedOnAWorker(QByteArray answer) {
  co_return co_await offMain(
      [answer = std::move(answer)] { return Wire::decodeAnswer<LogList>(answer); });
}

// The log page at 100,000 lines refreshed while a worker frees a list as long
// beside it (a list a refresh or a page that went hands the workers), each
// refresh and its paint as the program makes them. The longest turn of the
// main thread in real time, its CPU time, the longest turn that slept on
// something (a lock a worker held) and the turns over 16 ms: the aim is none.
// The yardstick is the same refreshes with nothing freed beside them
// (range(0) = 0), in the same run; a busy machine lengthens the real time of
// both: read the load average beside them.
void LogRefreshBesideFreeing(benchmark::State& state) {
  logLineCount = 100000;
  const bool freeing = state.range(0) != 0;
  {
    World world;
    auto page = shownPage<LogsPage>(*world.model);
    loopUntil([&] { return page->view()->ids().size() == logLineCount; });
    TurnWatch cpu;
    PollTurns real;
    real.pause();
    for (auto _ : state) {
      world.nextRound();
      std::optional<std::optional<LogList>> freed;
      if (freeing) freed = std::move(awaitTask(decodedOnAWorker(world.logNow())).value);
      real.resume();
      const double before = mainThreadSeconds();
      if (freed) releaseOffMain(std::move(*freed));
      cpu.loop([&] { awaitTask(page->load()); });
      cpu.turn([&] { page->view()->viewport()->repaint(); });
      loopUntil([] { return true; });
      state.SetIterationTime(mainThreadSeconds() - before);
      real.pause();
    }
    state.counters["lines"] = double(page->view()->ids().size());
    state.counters["longest turn CPU ms"] = cpu.longestMs();
    real.report(state, "refresh");
    reportLoad(state);
  }
  logLineCount = kLogLines;
}
BENCHMARK(LogRefreshBesideFreeing)
    ->ArgName("freeing")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The caret walked over a log of range(0) lines by the keys a reader uses:
// to the start, pages and rows down, words and characters across, to the
// end, each key press and its repaint one turn. The yardstick is the same
// walk at 10,000 lines in the same run.
void LogCaretLongestTurn(benchmark::State& state) {
  logLineCount = int(state.range(0));
  {
    World world;
    TurnWatch keys;
    const std::pair<int, Qt::KeyboardModifiers> strokes[] = {
        {Qt::Key_Home, Qt::ControlModifier},  {Qt::Key_PageDown, {}},
        {Qt::Key_PageDown, {}},               {Qt::Key_Down, {}},
        {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_End, {}},                    {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Up, {}},                     {Qt::Key_PageUp, {}},
        {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier}};
    for (auto _ : state) {
      auto page = shownPage<LogsPage>(*world.model);
      loopUntil([&] { return page->view()->ids().size() == logLineCount; });
      LogView* view = page->view();
      const double before = mainThreadSeconds();
      for (const auto& [key, modifiers] : strokes) {
        keys.turn([&] {
          QKeyEvent press(QEvent::KeyPress, key, modifiers);
          QCoreApplication::sendEvent(view, &press);
          view->viewport()->repaint();
        });
      }
      state.SetIterationTime(mainThreadSeconds() - before);
      page.reset();
      waitForCoreIdle(60'000);
    }
    state.counters["lines"] = logLineCount;
    state.counters["key longest turn ms"] = keys.longestMs();
    reportLoad(state);
  }
  logLineCount = kLogLines;
}
BENCHMARK(LogCaretLongestTurn)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The rules page pushed from the settings page on range(0) custom rules, as
// a user opens it: the main window's view on the settings page with its
// document read, then the row "路由规则" clicked. The settings page goes in
// the turn after (with its own copy of the document), and the rules page
// reads the document and the listing and shows its rows. The longest turn of
// the main thread from the click until the rows show: its CPU time, and in
// real time the longest turn, its CPU, the longest turn that slept on a lock
// and the turns over 16 ms (a busy machine lengthens the real time: read the
// load average beside it). The yardstick is the same push at 10 rules in the
// same run.
void RulesPushedFromSettings(benchmark::State& state) {
  customRuleCount = int(state.range(0));
  {
    World world;
    NetworkFeature::install(*world.model);
    awaitTask(world.model->start());
    waitForCoreIdle(60'000);
    MainView view(*world.model);
    view.resize(760, 560);
    view.show();
    world.model->navigate(Page::settings);
    const auto settings = [&view] { return qobject_cast<SettingsPage*>(view.content()); };
    const std::function<bool()> settingsRead = [&settings] {
      const SettingsPage* page = settings();
      return page && page->store()->state() &&
             page->store()->state()->settings.custom_rules.size() == customRuleCount;
    };
    const std::function<bool()> rulesShown = [&view] {
      const auto* page = qobject_cast<RulesPage*>(view.content());
      return page && page->showsContent() && page->customGrid()->count() == customRuleCount;
    };
    loopUntil(settingsRead);
    TurnWatch pushes;
    PollTurns real;
    for (auto _ : state) {
      const double before = mainThreadSeconds();
      pushes.loop([&] {
        settings()->parts().rules->click();
        loopUntil(rulesShown);
      });
      state.SetIterationTime(mainThreadSeconds() - before);
      real.pause();
      world.model->back();
      loopUntil(settingsRead);
      real.resume();
    }
    state.counters["rules"] = customRuleCount;
    state.counters["push longest turn CPU ms"] = pushes.longestMs();
    real.report(state, "push");
    reportLoad(state);
  }
  customRuleCount = 10;
}
BENCHMARK(RulesPushedFromSettings)
    ->Arg(10)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As the program does: few malloc arenas.
  Heap::bound();
  return runBenchmarks<QApplication>(argc, argv);
}
