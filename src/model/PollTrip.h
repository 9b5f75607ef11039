#pragma once

#include "core/ControlModels.h"
#include "core/CoreClient.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// The reads of one poll tick in one trip to the core link's worker.
//
// A tick asks the core, one after the other, for the status, the traffic
// counters while the tunnel runs, and the node list every second tick. When
// each answer came back to the main thread before the next was asked for, a
// tick handed work to a worker and back up to three times a second, at rest
// and all day: that, not the exchanges, was most of what the client cost the
// machine while nobody looked. Here the worker asks in the same order, with
// the same decisions between the reads, and hands back twice at most: the
// status and the traffic as soon as they are read, the node list after.
// A long or slow node list never holds back the state of the tunnel.
namespace PollTrip {

// A read's answer or failure; neither when the read was not made.
template <class T>
struct Reading {
  std::optional<T> answer;
  std::exception_ptr failure;
  // The order of the read among the reads of its kind, from 1; 0 when it
  // was not made. Reads of a kind are made one at a time, so a higher
  // number is a later answer.
  quint64 sequence = 0;

  bool made() const { return sequence != 0; }
};

// Which reads the tick makes.
struct Plan {
  bool status = false;
  // The traffic is read when the tunnel runs: by the status just read, or,
  // on a tick that does not read it, by the status held.
  bool runningBefore = false;
  bool nodes = false;
};

// What a trip hands back first.
struct First {
  Reading<CoreStatus> status;
  Reading<Traffic> traffic;
  // The number of the node read the trip goes on with (Trip::nodes() gives
  // it); 0 when the tick reads none, the trip ended early, or an earlier
  // trip's node read still waits.
  quint64 nodesSequence = 0;

  bool nodesFollow() const { return nodesSequence != 0; }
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

  // Takes the read of a kind: its sequence number, or 0 while another trip
  // holds it.
  quint64 claim(Kind kind) {
    if (waiting_[index(kind)].exchange(true, std::memory_order_acquire)) return 0;
    return ++issued_[index(kind)];
  }
  void release(Kind kind) { waiting_[index(kind)].store(false, std::memory_order_release); }
  bool waiting(Kind kind) const { return waiting_[index(kind)].load(std::memory_order_relaxed); }

  Entry<CoreStatus> status;
  Entry<NodeList> nodes;

 private:
  static constexpr size_t index(Kind kind) { return static_cast<size_t>(kind); }

  static constexpr size_t kKinds = static_cast<size_t>(Kind::count);
  std::array<std::atomic<bool>, kKinds> waiting_{};
  // Written only by the holder of the kind's read.
  std::array<quint64, kKinds> issued_{};
};

// The tunnel runs by this status.
bool running(const CoreStatus& status);

// Blocking, on a worker: the planned status and traffic reads in order. A
// failure ends the trip, and so does a status that says nobody is signed in
// at the core. When the trip goes on with the node list, its read is
// claimed here (nodesSequence), and the caller must make it with readNodes().
First readFirst(const CoreClient& client, const Plan& plan, Shared& shared);
// Blocking, on a worker: the node read that readFirst() claimed.
Reading<NodeList> readNodes(const CoreClient& client, Shared& shared, quint64 sequence);

// One tick's trip on the core link's worker:
//
//   PollTrip::Trip trip(core, plan, shared);
//   PollTrip::First first = co_await trip.first();
//   ... take the status and the traffic ...
//   if (first.nodesFollow()) { Reading<NodeList> nodes = co_await trip.nodes(); ... }
//
// first() starts the trip and resumes the caller from its event loop once
// the status and the traffic are read; the worker then goes on with the
// node list, which nodes() waits for, or gives at once when it is already
// in. A caller that stops waiting leaves the trip to end on the worker, and
// what it read is freed there.
class Trip {
  struct State;

 public:
  Trip(const CoreClient& client, const Plan& plan, std::shared_ptr<Shared> shared);

  class FirstAwait {
   public:
    explicit FirstAwait(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting);
    First await_resume();

   private:
    std::shared_ptr<State> state_;
  };

  class NodesAwait {
   public:
    explicit NodesAwait(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool await_ready() const;
    bool await_suspend(std::coroutine_handle<> awaiting);
    Reading<NodeList> await_resume();

   private:
    std::shared_ptr<State> state_;
  };

  FirstAwait first() { return FirstAwait(state_); }
  NodesAwait nodes() { return NodesAwait(state_); }

 private:
  struct State {
    State(const CoreClient& client, const Plan& plan, std::shared_ptr<Shared> shared)
        : client(client), plan(plan), shared(std::move(shared)) {}

    CoreClient client;
    Plan plan;
    std::shared_ptr<Shared> shared;
    // Written by the worker before the first hand-back.
    First first;
    // The node list's hand-over: whichever of the worker (done) and the
    // caller (waiting) comes second goes on.
    std::mutex mutex;
    bool nodesIn = false;
    Reading<NodeList> nodes;
    std::coroutine_handle<> waiting;
    QObject* receiver = nullptr;
  };
  static void run(const std::shared_ptr<State>& state, std::coroutine_handle<> awaiting,
                  QObject* receiver);

  std::shared_ptr<State> state_;
};

}  // namespace PollTrip
