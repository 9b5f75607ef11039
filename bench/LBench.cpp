// Translation costs that the views pay on every redraw and the core link on
// every error: run by hand, in a Release build. The aims keep a redraw of a
// page, which translates its texts on the main thread, well inside a 16 ms
// frame.
#include "BenchMain.h"
#include "base/L.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Compiling the templates: what the first text of the process to fall back on
// them (a core message with values in it) pays besides its own match, here a
// match that fails on every template. Each iteration compiles afresh; the
// one-time loads before the compile (the translation table, ICU's data) are
// paid before the first. Aim: at most 4 ms, a quarter of a frame: the first
// fallback may fall on the main thread, and with those one-time loads it
// costs about twice the compile.
void TemplateCompile(benchmark::State& state) {
  const QString text = QStringLiteral("一句没有翻译的话（42）");
  L::apply(QStringLiteral("en"));
  L::translate(text);  // the one-time loads and a first compile
  for (auto _ : state) {
    state.PauseTiming();
    L::apply(QStringLiteral("en"));  // empties the cache
    L::forgetTemplates();
    state.ResumeTiming();
    benchmark::DoNotOptimize(L::translate(text));
  }
}
BENCHMARK(TemplateCompile)->Unit(benchmark::kMillisecond);

// A text translated before: a look-up in the memo. Aim: at most 100 ns, so
// that a thousand texts cost a redraw a tenth of a millisecond.
void CachedTranslate(benchmark::State& state) {
  L::apply(QStringLiteral("en"));
  const QString text = QStringLiteral("核心没有响应，请稍后再试");
  L::translate(text);
  for (auto _ : state) benchmark::DoNotOptimize(L::translate(text));
}
BENCHMARK(CachedTranslate);

// The first translation of a core message with values: no table entry, so the
// templates are tried. apply() empties the cache before each round; the
// templates stay compiled, as they do for the life of the program. Aim: at
// most 0.1 ms.
void FirstTemplateTranslate(benchmark::State& state) {
  L::apply(QStringLiteral("en"));
  const QString text = QStringLiteral("无法连接到服务器（connection reset by peer）");
  L::translate(text);  // compiles the templates once
  for (auto _ : state) {
    state.PauseTiming();
    L::apply(QStringLiteral("en"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(L::translate(text));
  }
}
BENCHMARK(FirstTemplateTranslate);

// A 100-character text's first conversion to Traditional Chinese (phrases,
// then ICU's script transform), the transform already created. Aim: at most
// 0.1 ms, so that a page's texts after a language switch fit a frame.
void TraditionalChinese100Chars(benchmark::State& state) {
  const QString text = QStringLiteral(
      "退出登录后，系统托盘里的菜单会显示连接状态。请在设置中打开局域网共享并保存设置，"
      "然后通过服务器地址刷新节点列表。账户余额不足时请先充值，剩余流量将于周期结束后重置。"
      "如有问题请联系客服，请稍后再试，谢谢");
  L::apply(QStringLiteral("zh-Hant"));
  L::translate(text);  // creates the transform once
  for (auto _ : state) {
    state.PauseTiming();
    L::apply(QStringLiteral("zh-Hant"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(L::translate(text));
  }
  state.SetLabel(std::to_string(text.size()) + " chars");
}
BENCHMARK(TraditionalChinese100Chars);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QCoreApplication>(argc, argv); }
