#pragma once

#include <QCoroTask>
#include <QtGlobal>

class QObject;

#include <functional>
#include <memory>
#include <vector>

// The model's one source of time. Every timer, interval and sleep of the model
// (and of pages that poll) goes through a Clock, so tests can run the 20 s
// start-up rule, the 1 s poll or the 2.6 s toast in virtual milliseconds.
// Main thread only.
class Clock {
 public:
  // A repeating timer; it stops when the handle is destroyed.
  class Repeater {
   public:
    virtual ~Repeater() = default;
  };

  virtual ~Clock() = default;

  // Milliseconds since 1970.
  virtual qint64 nowMs() const = 0;

  // Calls fire every intervalMs on the main thread until the handle goes. The
  // first call comes one interval after this one.
  virtual std::unique_ptr<Repeater> repeat(qint64 intervalMs, std::function<void()> fire) = 0;

  // Completes after ms milliseconds, or as soon as `owner` (when given) is
  // destroyed, during its destruction; never throws. A task of an object
  // sleeps with the object as owner: it ends when the object goes, where a
  // wake-up that never came would keep its frames until the process ends.
  QCoro::Task<> sleep(qint64 ms, const QObject* owner = nullptr) { return wait(ms, owner); }

  // The wall clock with Qt timers.
  static Clock& system();

 protected:
  virtual QCoro::Task<> wait(qint64 ms, const QObject* owner) = 0;
};

// A clock that only moves when told to. advance() runs every timer fire and
// wakes every sleeper that falls due, in time order (equal times in the order
// they were scheduled), calling the settle step after each so work that the
// wake-up started (core calls answered by a stand-in) can finish first.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(qint64 startMs = 1'700'000'000'000);
  // Wakes the sleepers still waiting, so their coroutines can end.
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  qint64 nowMs() const override { return now_; }
  std::unique_ptr<Repeater> repeat(qint64 intervalMs, std::function<void()> fire) override;

  void advance(qint64 ms);
  // Moves time on as a machine that was asleep does: every sleeper due by then
  // wakes, and a repeating timer fires once for all the ticks it missed.
  void sleepThrough(qint64 ms);
  void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }

  int sleepers() const;
  int repeaters() const;

 protected:
  QCoro::Task<> wait(qint64 ms, const QObject* owner) override;

 private:
  struct Entry {
    quint64 id = 0;
    qint64 due = 0;
    quint64 seq = 0;
    qint64 interval = 0;  // 0 for a one-shot wake-up
    std::function<void()> fire;
  };
  class VirtualRepeater;
  struct Wake;

  quint64 schedule(qint64 due, qint64 interval, std::function<void()> fire);
  void cancel(quint64 id);
  void runSettle();

  qint64 now_;
  quint64 nextId_ = 1;
  quint64 nextSeq_ = 1;
  bool dying_ = false;
  std::vector<Entry> entries_;
  std::function<void()> settle_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
