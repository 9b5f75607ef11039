#include "model/PollTrip.h"

#include "core/WorkerAwait.h"

namespace PollTrip {

namespace {

const QString kGet = QStringLiteral("GET");

// The answer at path decoded, or the value kept for the same bytes.
template <class T>
T decodeKeeping(const CoreClient& client, const char* path, Shared::Entry<T>& kept,
                CoreClient::OverCap overCap = CoreClient::OverCap::refuse) {
  const QString where = QString::fromLatin1(path);
  QByteArray bytes = client.answerBytes(kGet, where, std::nullopt, overCap);
  if (kept.value && bytes == kept.bytes) return *kept.value;
  kept = {};
  T answer = CoreClient::decoded<T>(bytes, where);
  if (bytes.size() <= Shared::kMaxKeptBytes) kept = {std::move(bytes), answer};
  return answer;
}

Traffic decodeTraffic(const CoreClient& client) {
  const QString where = QString::fromLatin1(CoreClient::kTrafficPath);
  return CoreClient::decoded<Traffic>(client.answerBytes(kGet, where), where);
}

// One read of a kind already claimed (sequence), into its slot; false when
// it failed. The kind is free again once the read is done.
template <class T, class Read>
bool readClaimed(Reading<T>& reading, Shared& shared, Shared::Kind kind, quint64 sequence,
                 Read read) {
  reading.sequence = sequence;
  try {
    reading.answer = read();
  } catch (...) {
    reading.failure = std::current_exception();
  }
  shared.release(kind);
  return !reading.failure;
}

// One read into its slot, unless a read of its kind still waits; false when
// it failed.
template <class T, class Read>
bool readInto(Reading<T>& reading, Shared& shared, Shared::Kind kind, Read read) {
  const quint64 sequence = shared.claim(kind);
  if (sequence == 0) return true;
  return readClaimed(reading, shared, kind, sequence, read);
}

}  // namespace

bool running(const CoreStatus& status) {
  return status.state == QStringLiteral("running");
}

First readFirst(const CoreClient& client, const Plan& plan, Shared& shared) {
  using Kind = Shared::Kind;
  First first;
  if (plan.status) {
    const auto status = [&] {
      return decodeKeeping(client, CoreClient::kStatusPath, shared.status);
    };
    if (!readInto(first.status, shared, Kind::status, status)) return first;
    if (first.status.answer && first.status.answer->logged_in == false) return first;
  }
  const bool runs = first.status.answer ? running(*first.status.answer) : plan.runningBefore;
  if (runs &&
      !readInto(first.traffic, shared, Kind::traffic, [&] { return decodeTraffic(client); })) {
    return first;
  }
  // Claimed before the hand-back, so that the caller knows whether to wait.
  if (plan.nodes) first.nodesSequence = shared.claim(Kind::nodes);
  return first;
}

Reading<NodeList> readNodes(const CoreClient& client, Shared& shared, quint64 sequence) {
  Reading<NodeList> reading;
  readClaimed(reading, shared, Shared::Kind::nodes, sequence,
              [&] {
                return decodeKeeping(client, CoreClient::kNodesPath, shared.nodes,
                                     CoreClient::OverCap::skim);
              });
  return reading;
}

// --- Trip ------------------------------------------------------------------------------

Trip::Trip(const CoreClient& client, const Plan& plan, std::shared_ptr<Shared> shared)
    : state_(std::make_shared<State>(client, plan, std::move(shared))) {}

void Trip::run(const std::shared_ptr<State>& state, std::coroutine_handle<> awaiting,
               QObject* receiver) {
  Shared& shared = *state->shared;
  First first = readFirst(state->client, state->plan, shared);
  const quint64 nodesSequence = first.nodesSequence;
  state->first = std::move(first);
  // From here on the caller may run and read the first readings: this
  // thread leaves them alone.
  WorkerResume::post(receiver, awaiting);
  if (nodesSequence == 0) return;
  Reading<NodeList> nodes = readNodes(state->client, shared, nodesSequence);
  std::coroutine_handle<> waiting;
  {
    const std::lock_guard lock(state->mutex);
    state->nodes = std::move(nodes);
    state->nodesIn = true;
    waiting = std::exchange(state->waiting, {});
  }
  if (waiting) WorkerResume::post(state->receiver, waiting);
}

void Trip::FirstAwait::await_suspend(std::coroutine_handle<> awaiting) {
  QObject* const receiver = WorkerResume::receiverHere();
  // The worker holds the state for as long as it reads: a caller that is
  // gone by the time the node list comes leaves it to be freed there.
  CoreClient::pool().start(
      [state = state_, awaiting, receiver] { Trip::run(state, awaiting, receiver); });
}

First Trip::FirstAwait::await_resume() {
  return std::move(state_->first);
}

bool Trip::NodesAwait::await_ready() const {
  const std::lock_guard lock(state_->mutex);
  return state_->nodesIn;
}

bool Trip::NodesAwait::await_suspend(std::coroutine_handle<> awaiting) {
  const std::lock_guard lock(state_->mutex);
  // Came in meanwhile: no hand-back needed, the caller goes on.
  if (state_->nodesIn) return false;
  state_->waiting = awaiting;
  state_->receiver = WorkerResume::receiverHere();
  return true;
}

Reading<NodeList> Trip::NodesAwait::await_resume() {
  const std::lock_guard lock(state_->mutex);
  return std::move(state_->nodes);
}

}  // namespace PollTrip
