#include "model/Clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <coroutine>

namespace {

class SystemRepeater : public Clock::Repeater {
 public:
  SystemRepeater(qint64 intervalMs, std::function<void()> fire) {
    timer_.setInterval(static_cast<int>(std::clamp<qint64>(intervalMs, 0, INT_MAX)));
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
    timer_.start();
  }

 private:
  // Destroying it inside its own timeout (a watch that ends itself) is safe:
  // Qt unregisters a timer that dies while it is being activated.
  QTimer timer_;
};

// Resumes its coroutine when the timer runs out or the owner goes, whichever
// comes first. The resumed coroutine ends the co_await and with it this
// object: the timer, and with it both connections, go before a second call.
class TimerWake {
 public:
  TimerWake(qint64 ms, const QObject* owner) : owner_(owner), owned_(owner != nullptr) {
    timer_.setSingleShot(true);
    timer_.setInterval(static_cast<int>(std::clamp<qint64>(ms, 0, INT_MAX)));
  }
  TimerWake(const TimerWake&) = delete;
  TimerWake& operator=(const TimerWake&) = delete;

  bool await_ready() const noexcept { return owned_ && !owner_; }
  void await_suspend(std::coroutine_handle<> handle) {
    const auto wake = [handle] { handle.resume(); };
    QObject::connect(&timer_, &QTimer::timeout, &timer_, wake);
    if (owned_) QObject::connect(owner_.data(), &QObject::destroyed, &timer_, wake);
    timer_.start();
  }
  void await_resume() const noexcept {}

 private:
  QTimer timer_;
  QPointer<const QObject> owner_;
  bool owned_;
};

class SystemClock : public Clock {
 public:
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  std::unique_ptr<Repeater> repeat(qint64 intervalMs, std::function<void()> fire) override {
    return std::make_unique<SystemRepeater>(intervalMs, std::move(fire));
  }

 protected:
  QCoro::Task<> wait(qint64 ms, const QObject* owner) override { co_await TimerWake(ms, owner); }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

class VirtualClock::VirtualRepeater : public Clock::Repeater {
 public:
  VirtualRepeater(VirtualClock* clock, quint64 id)
      : clock_(clock), alive_(clock->alive_), id_(id) {}
  ~VirtualRepeater() override {
    if (*alive_) clock_->cancel(id_);
  }

 private:
  VirtualClock* clock_;
  std::shared_ptr<bool> alive_;
  quint64 id_;
};

// Resumes its coroutine when the clock reaches `due`, when the clock goes, or
// when the owner goes, whichever comes first; each end undoes the other.
struct VirtualClock::Wake {
  Wake(VirtualClock* clock, qint64 due, const QObject* owner)
      : clock(clock), due(due), owner(owner), owned(owner != nullptr) {}
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;

  bool await_ready() const noexcept { return clock->dying_ || (owned && !owner); }
  void await_suspend(std::coroutine_handle<> handle) {
    id = clock->schedule(due, 0, [this, handle] {
      QObject::disconnect(ownerGone);
      handle.resume();
    });
    if (owned) {
      // The entry is still there: firing it, even from the clock's
      // destructor, takes this connection away first.
      ownerGone = QObject::connect(owner.data(), &QObject::destroyed, [this, handle] {
        clock->cancel(id);
        handle.resume();
      });
    }
  }
  void await_resume() const noexcept {}

  VirtualClock* clock;
  qint64 due;
  QPointer<const QObject> owner;
  bool owned;
  quint64 id = 0;
  QMetaObject::Connection ownerGone;
};

VirtualClock::VirtualClock(qint64 startMs) : now_(startMs) {}

VirtualClock::~VirtualClock() {
  *alive_ = false;
  dying_ = true;
  std::vector<Entry> pending;
  pending.swap(entries_);
  std::stable_sort(pending.begin(), pending.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (const Entry& entry : pending) {
    if (entry.interval == 0) entry.fire();
  }
}

std::unique_ptr<Clock::Repeater> VirtualClock::repeat(qint64 intervalMs,
                                                      std::function<void()> fire) {
  const qint64 interval = std::max<qint64>(intervalMs, 1);
  const quint64 id = schedule(now_ + interval, interval, std::move(fire));
  return std::make_unique<VirtualRepeater>(this, id);
}

QCoro::Task<> VirtualClock::wait(qint64 ms, const QObject* owner) {
  co_await Wake(this, now_ + std::max<qint64>(ms, 0), owner);
}

quint64 VirtualClock::schedule(qint64 due, qint64 interval, std::function<void()> fire) {
  const quint64 id = nextId_++;
  entries_.push_back(Entry{id, due, nextSeq_++, interval, std::move(fire)});
  return id;
}

void VirtualClock::cancel(quint64 id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

void VirtualClock::runSettle() {
  if (settle_) settle_();
}

void VirtualClock::advance(qint64 ms) {
  const qint64 target = now_ + std::max<qint64>(ms, 0);
  runSettle();
  for (;;) {
    auto next =
        std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
          return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
    if (next == entries_.end() || next->due > target) break;
    now_ = std::max(now_, next->due);
    // Copied: the call may cancel the entry (a watch that stops itself).
    std::function<void()> fire = next->fire;
    if (next->interval > 0) {
      next->due += next->interval;
      next->seq = nextSeq_++;
    } else {
      entries_.erase(next);
    }
    fire();
    runSettle();
  }
  now_ = target;
}

void VirtualClock::sleepThrough(qint64 ms) {
  now_ += std::max<qint64>(ms, 0);
  for (Entry& entry : entries_) {
    if (entry.interval > 0 && entry.due < now_) entry.due = now_;
  }
  advance(0);
}

int VirtualClock::sleepers() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const Entry& e) { return e.interval == 0; }));
}

int VirtualClock::repeaters() const {
  return static_cast<int>(entries_.size()) - sleepers();
}
