#pragma once

#include "BenchMain.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>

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

// The main thread's turns in real time, as a frame waits for them: from the
// return of the event loop's poll to its next poll, whatever held the thread
// meanwhile (its own work, a lock another thread held, a busy machine). GLib
// polls through a function it lets a program replace; this one times the
// gaps between two polls and passes the poll on. Per turn it also reads the
// thread's CPU time and its context switches: a turn with a voluntary switch
// slept on something (a lock a worker held), one with an involuntary switch
// waited for a core. One at a time; the main thread's loop must be GLib's
// (Qt's default on Linux), else it reports nothing.
class PollTurns {
 public:
  PollTurns() {
    using ContextDefault = void* (*)();
    using GetPoll = PollFunction (*)(void*);
    const auto contextDefault =
        reinterpret_cast<ContextDefault>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    const auto getPoll =
        reinterpret_cast<GetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    setPoll_ = reinterpret_cast<SetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!contextDefault || !getPoll || !setPoll_) return;
    context_ = contextDefault();
    previous() = getPoll(context_);
    current() = this;
    setPoll_(context_, &poll);
  }
  ~PollTurns() {
    if (!context_) return;
    setPoll_(context_, previous());
    current() = nullptr;
  }
  PollTurns(const PollTurns&) = delete;
  PollTurns& operator=(const PollTurns&) = delete;

  // Turns that end while paused do not count (the set-up between two runs);
  // the turn that resumes counts from the resume.
  void pause() { paused_ = true; }
  void resume() {
    paused_ = false;
    if (began_) began_ = now();
  }
  bool works() const { return context_ != nullptr; }
  double longestMs() const { return figures_.longest; }
  // The CPU time of the longest turn.
  double longestCpuMs() const { return figures_.longestCpu; }
  // The longest real time of a turn in which the thread slept on something.
  double longestBlockedMs() const { return figures_.longestBlocked; }
  int turns() const { return int(figures_.lengths.size()); }
  int blockedTurns() const { return figures_.blocked; }
  int turnsOver(double ms) const {
    return int(std::count_if(figures_.lengths.cbegin(), figures_.lengths.cend(),
                             [ms](double length) { return length > ms; }));
  }
  void report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + " longest turn real ms"] = longestMs();
    state.counters[prefix + " its CPU ms"] = longestCpuMs();
    state.counters[prefix + " longest blocked turn ms"] = longestBlockedMs();
    state.counters[prefix + " blocked turns"] = blockedTurns();
    state.counters[prefix + " turns over 16 ms"] = turnsOver(16);
  }

 private:
  struct PollFd;
  using PollFunction = int (*)(PollFd*, unsigned, int);
  using SetPoll = void (*)(void*, PollFunction);
  struct Mark {
    std::chrono::steady_clock::time_point at;
    double cpu = 0;
    long voluntary = 0;
  };
  struct Figures {
    double longest = 0;
    double longestCpu = 0;
    double longestBlocked = 0;
    int blocked = 0;
    std::vector<double> lengths;
  };

  static PollTurns*& current() {
    static PollTurns* turns = nullptr;
    return turns;
  }
  static PollFunction& previous() {
    static PollFunction function = nullptr;
    return function;
  }
  static Mark now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {std::chrono::steady_clock::now(), mainThreadSeconds(), usage.ru_nvcsw};
  }
  static int poll(PollFd* fds, unsigned count, int timeout) {
    PollTurns* self = current();
    if (self && self->began_) self->ended(now());
    const int result = previous()(fds, count, timeout);
    if (self) self->began_ = now();
    return result;
  }
  void ended(const Mark& end) {
    if (paused_) return;
    const double ms = std::chrono::duration<double, std::milli>(end.at - began_->at).count();
    figures_.lengths.push_back(ms);
    if (ms > figures_.longest) {
      figures_.longest = ms;
      figures_.longestCpu = (end.cpu - began_->cpu) * 1000;
    }
    if (end.voluntary > began_->voluntary) {
      ++figures_.blocked;
      figures_.longestBlocked = std::max(figures_.longestBlocked, ms);
    }
  }

  void* context_ = nullptr;
  SetPoll setPoll_ = nullptr;
  std::optional<Mark> began_;
  bool paused_ = false;
  Figures figures_;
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
