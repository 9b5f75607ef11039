#pragma once

#include "core/ControlModels.h"
#include "core/CoreClient.h"

#include <QByteArray>
#include <QCoroTask>

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

// The reads of one poll tick in one trip to the core link's worker.
//
// A tick asks the core, one after the other, for the status, the traffic
// counters while the tunnel runs, and the node list every second tick. When
// each answer came back to the main thread before the next was asked for, a
// tick handed work to a worker and back up to three times a second, at rest
// and all day: that, not the exchanges, was most of what the client cost the
// machine while nobody looked. Here the worker asks in the same order, with
// the same decisions between the reads, and the main thread takes the
// answers together, in their order.
namespace PollTrip {

// A read's answer or failure; neither when the read was not made.
template <class T>
struct Reading {
  std::optional<T> answer;
  std::exception_ptr failure;
};

// Which reads the tick makes.
struct Plan {
  bool status = false;
  // The traffic is read when the tunnel runs: by the status just read, or,
  // on a tick that does not read it, by the status held.
  bool runningBefore = false;
  bool nodes = false;
};

struct Readings {
  Reading<CoreStatus> status;
  Reading<Traffic> traffic;
  Reading<NodeList> nodes;
};

// What the trips of the poll share.
//
// Only one read of each kind waits on the core at a time: a core that
// accepts and never answers must not gather a request per tick until the
// link's workers are all taken and the user's connect waits behind them. A
// trip skips a read that one before it still waits for, and goes on with
// the next: the tick then goes on with what is stored.
//
// And the last status and node list a trip decoded, with the bytes they
// came from. At rest the core answers with the same bytes tick after tick:
// those are not decoded again, and the value handed back shares its storage
// with the one before, which the model then tells unchanged at a glance. An
// entry is touched only by the trip that holds its kind's read.
class Shared {
 public:
  enum class Kind { status, traffic, nodes, count };

  template <class T>
  struct Entry {
    QByteArray bytes;
    std::optional<T> value;
  };
  // Answers longer than this are decoded every time rather than kept twice.
  static constexpr qsizetype kMaxKeptBytes = 1024 * 1024;

  // Takes the read of a kind; false while another trip holds it.
  bool claim(Kind kind) {
    return !waiting_[static_cast<size_t>(kind)].exchange(true, std::memory_order_acquire);
  }
  void release(Kind kind) {
    waiting_[static_cast<size_t>(kind)].store(false, std::memory_order_release);
  }
  bool waiting(Kind kind) const {
    return waiting_[static_cast<size_t>(kind)].load(std::memory_order_relaxed);
  }

  Entry<CoreStatus> status;
  Entry<NodeList> nodes;

 private:
  std::array<std::atomic<bool>, static_cast<size_t>(Kind::count)> waiting_{};
};

// The tunnel runs by this status.
bool running(const CoreStatus& status);

// Blocking, on a worker: the planned reads in order. A failure ends the trip,
// and so does a status that says nobody is signed in at the core.
Readings run(const CoreClient& client, const Plan& plan, Shared& shared);

// run() on the core link's worker; resumes the caller from its event loop.
QCoro::Task<Readings> read(const CoreClient& client, Plan plan, std::shared_ptr<Shared> shared);

}  // namespace PollTrip
