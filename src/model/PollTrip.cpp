#include "model/PollTrip.h"

#include "core/OffMain.h"

namespace PollTrip {

namespace {

const QString kGet = QStringLiteral("GET");

// The answer at path decoded, or the value kept for the same bytes.
template <class T>
T decodeKeeping(const CoreClient& client, const char* path, Shared::Entry<T>& kept) {
  const QString where = QString::fromLatin1(path);
  QByteArray bytes = client.answerBytes(kGet, where);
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

// One read into its slot, unless a read of its kind still waits; false when
// it failed.
template <class T, class Read>
bool readInto(Reading<T>& reading, Shared& shared, Shared::Kind kind, Read read) {
  if (!shared.claim(kind)) return true;
  try {
    reading.answer = read();
  } catch (...) {
    reading.failure = std::current_exception();
  }
  shared.release(kind);
  return !reading.failure;
}

}  // namespace

bool running(const CoreStatus& status) {
  return status.state == QStringLiteral("running");
}

Readings run(const CoreClient& client, const Plan& plan, Shared& shared) {
  using Kind = Shared::Kind;
  Readings readings;
  if (plan.status) {
    const auto status = [&] {
      return decodeKeeping(client, CoreClient::kStatusPath, shared.status);
    };
    if (!readInto(readings.status, shared, Kind::status, status)) return readings;
    if (readings.status.answer && readings.status.answer->logged_in == false) return readings;
  }
  const bool runs =
      readings.status.answer ? running(*readings.status.answer) : plan.runningBefore;
  if (runs && !readInto(readings.traffic, shared, Kind::traffic,
                        [&] { return decodeTraffic(client); })) {
    return readings;
  }
  if (plan.nodes) {
    readInto(readings.nodes, shared, Kind::nodes,
             [&] { return decodeKeeping(client, CoreClient::kNodesPath, shared.nodes); });
  }
  return readings;
}

QCoro::Task<Readings> read(const CoreClient& client, Plan plan, std::shared_ptr<Shared> shared) {
  co_return co_await offMain([client, plan, shared = std::move(shared)] {
    return run(client, plan, *shared);
  });
}

}  // namespace PollTrip
