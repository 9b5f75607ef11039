// The flag of a node row, asked for on every paint of the row: a code with a
// picture, and a code without one (a region the flag set does not have).
// Run by hand, in a Release build: build/<dir>/bench/yarvo_bench_FlagsBench
#include "BenchMain.h"
#include "base/Flags.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

void FlagWithPicture(benchmark::State& state) {
  const std::optional<QString> code = QStringLiteral("JP");
  Flags::image(code);
  for (auto _ : state) benchmark::DoNotOptimize(Flags::image(code));
}
BENCHMARK(FlagWithPicture)->Unit(benchmark::kMicrosecond);

void FlagWithoutPicture(benchmark::State& state) {
  const std::optional<QString> code = QStringLiteral("XX");
  Flags::image(code);
  for (auto _ : state) benchmark::DoNotOptimize(Flags::image(code));
}
BENCHMARK(FlagWithoutPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QGuiApplication>(argc, argv); }
