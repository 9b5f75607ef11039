#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// CPU time in seconds of the client's threads other than the calling one:
// every thread Qt named (the core link's workers, the X11 reader). The
// stand-in core's threads run in this process too; they keep the program's
// name and are left out.
inline double otherClientThreadsSeconds() {
  const QString self = QString::number(QCoreApplication::applicationPid());
  QFile programName(QStringLiteral("/proc/self/comm"));
  programName.open(QIODevice::ReadOnly);
  const QByteArray program = programName.readAll();
  double seconds = 0;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (task == self) continue;
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
    if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
    if (comm.readAll() == program) continue;
    seconds += stat.readAll().split(' ').value(0).toDouble() / 1e9;  // run time in ns
  }
  return seconds;
}

// CPU time in seconds of the client's threads, the calling (main) one
// included. Its own reading of the others' counters is left out of it.
struct ClientSeconds {
  double main = 0;
  double others = 0;
  double total() const { return main + others; }
  static ClientSeconds before() {
    ClientSeconds read;
    read.others = otherClientThreadsSeconds();
    read.main = mainThreadSeconds();
    return read;
  }
  static ClientSeconds after() {
    ClientSeconds read;
    read.main = mainThreadSeconds();
    read.others = otherClientThreadsSeconds();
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
