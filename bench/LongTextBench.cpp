// Main-thread cost of a very long plan name from the core (10,000 to
// 1,000,000 characters, with markup):
//   - InlineFirstShow: the one-line rich text built, measured and painted in
//     a 300-wide slot, as the plan box first shows it;
//   - InlineRepaint: the same widget asked for its size again and repainted,
//     as every relayout of the window does;
//   - InlineNewWidth: the slot alternating between two widths (a window being
//     resized);
//   - PlanBoxOnModelChange: the plan box of the home screen while the model
//     announces a change (every poll does several), laid out and painted.
// Run by hand, in a Release build: build/<dir>/bench/yarvo_bench_LongTextBench
#include "BenchMain.h"
#include "BenchModel.h"
#include "harness/AwaitTask.h"
#include "harness/CoreIdle.h"
#include "richtext/HTMLInlineText.h"
#include "shell/PlanBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// A plan name with markup and words, `length` characters long.
QString longPlanName(qsizetype length) {
  QString html = QStringLiteral("<b>年付套餐</b> <span style=\"color:#DC2626\">限时</span> ");
  const QString filler = QStringLiteral("超长套餐名称 very long plan name ");
  while (html.size() < length) html += filler;
  html.truncate(length);
  return html;
}

void drain() { waitForCoreIdle(600'000); }

// The inline text in a slot of the given width, as a layout places it.
class Slot {
 public:
  Slot(const QString& html, int width) {
    host_.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&host_);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new HTMLInlineText(html, 17, QFont::DemiBold, QColor(Qt::black), 1, &host_);
    row->addWidget(text_);
    host_.resize(width, 40);
    host_.show();
    drain();
  }
  void resize(int width) {
    host_.resize(width, 40);
    drain();
  }
  void relayout() {
    text_->updateGeometry();
    text_->update();
    drain();
  }

 private:
  QWidget host_;
  HTMLInlineText* text_ = nullptr;
};

void InlineFirstShow(benchmark::State& state) {
  const QString html = longPlanName(state.range(0));
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    { Slot slot(html, 300); }
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

void InlineRepaint(benchmark::State& state) {
  Slot slot(longPlanName(state.range(0)), 300);
  for (auto _ : state) {
    const double before = mainThreadSeconds();
    slot.relayout();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

void InlineNewWidth(benchmark::State& state) {
  Slot slot(longPlanName(state.range(0)), 300);
  int width = 300;
  for (auto _ : state) {
    width = width == 300 ? 320 : 300;
    const double before = mainThreadSeconds();
    slot.resize(width);
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

// A signed-in model whose account has the long plan name, and the plan box.
void PlanBoxOnModelChange(benchmark::State& state) {
  const QByteArray account = QJsonDocument(QJsonObject{
      {QStringLiteral("state"), QStringLiteral("ok")},
      {QStringLiteral("plan_name"), longPlanName(state.range(0))},
      {QStringLiteral("used"), 1},
      {QStringLiteral("total"), 2},
  }).toJson(QJsonDocument::Compact);
  BenchModel bench([&account](const RecordedRequest& request) {
    const QString& target = request.target;
    if (target == QLatin1String("/v1/hello")) return ScriptedReply::json(R"({"logged_in":true})");
    if (target == QLatin1String("/v1/account")) return ScriptedReply::json(account);
    if (target == QLatin1String("/v1/status")) return ScriptedReply::json(R"({"state":"stopped"})");
    return ScriptedReply::json("null");
  });
  AppModel& model = bench.model();
  awaitTask(model.start());
  while (!model.account()) drain();

  QWidget host;
  host.setAttribute(Qt::WA_DontShowOnScreen);
  auto* column = new QVBoxLayout(&host);
  column->addWidget(new PlanBox(model, &host));
  host.resize(420, 160);
  const double shown = mainThreadSeconds();
  host.show();
  drain();
  state.counters["first show ms"] = (mainThreadSeconds() - shown) * 1000;

  for (auto _ : state) {
    const double before = mainThreadSeconds();
    model.objectWillChange();
    drain();
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

void lengths(benchmark::internal::Benchmark* b) {
  b->ArgName("chars")->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(InlineFirstShow)->Apply(lengths)->Arg(10'000)->Arg(100'000)->Iterations(3);
BENCHMARK(InlineFirstShow)->Apply(lengths)->Arg(1'000'000)->Iterations(1);
BENCHMARK(InlineRepaint)->Apply(lengths)->Arg(10'000)->Arg(100'000)->Iterations(5);
BENCHMARK(InlineRepaint)->Apply(lengths)->Arg(1'000'000)->Iterations(2);
BENCHMARK(InlineNewWidth)->Apply(lengths)->Arg(10'000)->Arg(100'000)->Iterations(4);
BENCHMARK(InlineNewWidth)->Apply(lengths)->Arg(1'000'000)->Iterations(2);
BENCHMARK(PlanBoxOnModelChange)->Apply(lengths)->Arg(10'000)->Arg(100'000)->Iterations(5);
BENCHMARK(PlanBoxOnModelChange)->Apply(lengths)->Arg(1'000'000)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QApplication>(argc, argv); }
