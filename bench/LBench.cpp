// Translation costs that the views pay on every redraw and the core link on
// every error: run by hand, in a Release build.
#include "BenchMain.h"
#include "base/L.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// The very first template fallback of the process, which compiles the
// templates; registered first so that it runs before anything else builds them.
void TemplateCompile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    L::apply(QStringLiteral("en"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        L::translate(QStringLiteral("一句没有翻译的话（%1）").arg(state.iterations())));
  }
}
BENCHMARK(TemplateCompile)->Iterations(1);

void CachedTranslate(benchmark::State& state) {
  L::apply(QStringLiteral("en"));
  const QString text = QStringLiteral("核心没有响应，请稍后再试");
  L::translate(text);
  for (auto _ : state) benchmark::DoNotOptimize(L::translate(text));
}
BENCHMARK(CachedTranslate);

// The first translation of a core message with values: no table entry, so the
// templates are tried. apply() empties the cache before each round; the
// templates stay compiled, as they do for the life of the program.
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
