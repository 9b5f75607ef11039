#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <string>

// CPU time of the calling thread, in seconds: what the main thread spends,
// without the time it waits for the core link's workers.
inline double mainThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU time of the whole process (every thread), in seconds: the main thread's
// share plus the core link's workers.
inline double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A field of /proc/self/smaps_rollup ("Rss", "Private_Dirty" ...) in MB; 0
// where the file is missing.
inline double memoryMB(const std::string& field) {
  std::ifstream rollup("/proc/self/smaps_rollup");
  const std::string key = field + ":";
  for (std::string line; std::getline(rollup, line);) {
    if (line.compare(0, key.size(), key) == 0) return std::stod(line.substr(key.size())) / 1024;
  }
  return 0;
}

// Private memory (clean and dirty) in MB: what the process holds for itself.
inline double privateMB() { return memoryMB("Private_Clean") + memoryMB("Private_Dirty"); }

// The main of every benchmark program: runs the benchmarks named on the
// command line inside a Qt application of type App (the typed calls and the
// model resume through its event loop), offscreen unless told otherwise.
template <class App>
int runBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
