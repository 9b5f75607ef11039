#pragma once

#include "BenchMain.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QObject>

#include <benchmark/benchmark.h>

#include <algorithm>

// The longest stretch of main-thread CPU time the event loop spends between
// two sleeps: what a frame must wait for. Qt's dispatchers run the woken work
// after the wake-up signal (GLib's between aboutToBlock and awake), so a turn
// is measured from one aboutToBlock to the next, and the work a task does
// before and after its loop counts into its first and last turns.
class TurnWatch {
 public:
  TurnWatch() {
    auto* loop = QAbstractEventDispatcher::instance();
    sleeps_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] { blocks(); });
  }
  ~TurnWatch() { QObject::disconnect(sleeps_); }
  TurnWatch(const TurnWatch&) = delete;
  TurnWatch& operator=(const TurnWatch&) = delete;

  // Runs the loop through a task (or any work that turns it).
  template <class Work>
  void loop(Work work) {
    began_ = mainThreadSeconds();
    work();
    ended();
  }
  // A paint called outside the loop, counted as one turn.
  template <class Work>
  void turn(Work work) {
    loop(work);
  }
  double longestMs() const { return longest_ * 1000; }
  void report(benchmark::State& state) const { state.counters["longest turn ms"] = longestMs(); }

 private:
  void blocks() {
    if (began_ < 0) return;
    ended();
    began_ = mainThreadSeconds();
  }
  void ended() {
    if (began_ < 0) return;
    longest_ = std::max(longest_, mainThreadSeconds() - began_);
    began_ = -1;
  }

  QMetaObject::Connection sleeps_;
  double began_ = -1;
  double longest_ = 0;
};

// The load average beside the figures of the run, as /proc/loadavg gives it.
inline void reportLoad(benchmark::State& state) {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> fields = file.readAll().split(' ');
  if (fields.size() >= 3) {
    state.counters["load 1 min"] = fields[0].toDouble();
    state.counters["load 5 min"] = fields[1].toDouble();
  }
}
