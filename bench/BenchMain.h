#pragma once

#include "harness/StandInCore.h"

#include <QByteArray>
#include <QCoreApplication>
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

// CPU time of the whole process, in seconds: every thread it ran, those that
// have ended included; the main thread's share plus the core link's workers.
inline double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU time in seconds of the client in this process, the main thread's share
// apart: the process's own counter (every thread it ran, those that ended
// since included: a pool thread that expires takes nothing with it) less
// what the stand-in core serving it here spent. Read at both ends of a run.
struct ClientSeconds {
  double main = 0;
  double all = 0;
  double total() const { return all; }
  double others() const { return all - main; }
  static ClientSeconds now(const StandInCore& core) {
    ClientSeconds read;
    read.main = mainThreadSeconds();
    read.all = processSeconds() - core.cpuSeconds();
    return read;
  }
};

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
