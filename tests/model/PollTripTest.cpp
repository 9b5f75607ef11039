#include "model/PollTrip.h"

#include "core/CoreError.h"
#include "harness/CoreRoutes.h"
#include "harness/StandInCore.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Kind = PollTrip::Shared::Kind;

constexpr const char* kNodes = R"({"nodes":[{"tag":"a"},{"tag":"b"}],"mode":"rule"})";

class PollTripTest : public ::testing::Test {
 protected:
  PollTripTest() {
    // The lambda looks the route up when a request arrives, so a test can change a route between
    // two trips and the next request gets the new answer.
    core_.setHandler([this](const RecordedRequest& request) { return routes.answer(request); });
    routes.json("GET /v1/status", R"({"state":"stopped"})");
    routes.json("GET /v1/traffic", R"({"up":1,"down":2})");
    routes.json("GET /v1/nodes", kNodes);
  }

  // A trip's readings, made one after the other as the worker makes them.
  struct Readings {
    PollTrip::Reading<CoreStatus> status;
    PollTrip::Reading<Traffic> traffic;
    PollTrip::Reading<NodeList> nodes;
  };
  // A reading that is not made stays at its default: no answer, no failure and sequence 0. The
  // nodes' number comes out of readFirst and has to be handed on to readNodes.
  Readings trip(const PollTrip::Plan& plan) {
    PollTrip::First first = PollTrip::readFirst(client, plan, shared);
    Readings readings{std::move(first.status), std::move(first.traffic), {}};
    if (first.nodesFollow())
      readings.nodes = PollTrip::readNodes(client, shared, first.nodesSequence);
    return readings;
  }

  // "METHOD /target" of the requests since the mark.
  QStringList since(qsizetype mark) const {
    QStringList list;
    for (const RecordedRequest& request : core_.requests().mid(mark))
      list << request.method + QLatin1Char(' ') + request.target;
    return list;
  }
  qsizetype mark() const { return core_.requests().size(); }

  // The client is built from core_.clientPaths(), so core_ has to stay declared above it.
  StandInCore core_;
  Routes routes;
  CoreClient client{QStringLiteral("test"), core_.clientPaths()};
  PollTrip::Shared shared;
};

// What a tick asks, in its order, and where it stops.
TEST_F(PollTripTest, ATripAsksWhatTheTickAsksInItsOrderAndStopsWhereItStops) {
  // The plan's values stand for status, runningBefore and nodes, in that order. Where the traffic
  // is not asked, its body must still be non-empty, because an empty one makes the loop expect a
  // traffic failure.
  struct Case {
    const char* name;
    PollTrip::Plan plan;
    QByteArray status;  // empty: an error status
    QByteArray traffic;
    QStringList asked;
    bool nodesRead;
  };
  const QStringList all{"GET /v1/status", "GET /v1/traffic", "GET /v1/nodes"};
  const QStringList statusNodes{"GET /v1/status", "GET /v1/nodes"};
  // A status answer overrides runningBefore: "running" asks for the traffic though the plan said
  // false, "stopped" leaves it out though the plan said true. Without a status read, runningBefore
  // decides. A failed status, a signed-out one or failed traffic ends the trip before the nodes.
  const Case cases[] = {
      {"stopped", {true, false, true}, R"({"state":"stopped"})", "{}", statusNodes, true},
      {"running", {true, false, true}, R"({"state":"running"})", R"({"up":1,"down":2})", all,
       true},
      {"running, odd tick", {true, true, false}, R"({"state":"running"})",
       R"({"up":1,"down":2})", all.mid(0, 2), false},
      {"stopped by the status read, running before", {true, true, true},
       R"({"state":"stopped"})", "{}", statusNodes, true},
      {"signed out", {true, false, true}, R"({"state":"running","logged_in":false})", "{}",
       all.mid(0, 1), false},
      {"status fails", {true, true, true}, "", "{}", all.mid(0, 1), false},
      {"status unreadable", {true, true, true}, "[", "{}", all.mid(0, 1), false},
      {"traffic fails", {true, false, true}, R"({"state":"running"})", "", all.mid(0, 2),
       false},
      {"busy, running before", {false, true, true}, "{}", R"({"up":1,"down":2})", all.mid(1),
       true},
      {"busy, stopped before", {false, false, true}, "{}", "{}", all.mid(2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    routes.json("GET /v1/status", c.status.isEmpty() ? R"({"error":"x"})" : c.status,
                c.status.isEmpty() ? 500 : 200);
    routes.json("GET /v1/traffic", c.traffic.isEmpty() ? R"({"error":"x"})" : c.traffic,
                c.traffic.isEmpty() ? 500 : 200);
    const qsizetype before = mark();
    const Readings readings = trip(c.plan);
    EXPECT_EQ(since(before), c.asked);
    EXPECT_EQ(readings.nodes.answer.has_value(), c.nodesRead);
    // The body "[" arrives with code 200 and still counts as a failure, since it is not complete
    // JSON.
    EXPECT_EQ(bool(readings.status.failure), c.status.isEmpty() || c.status == "[");
    EXPECT_EQ(bool(readings.traffic.failure), c.traffic.isEmpty());
  }
}

// A read that an earlier trip still waits for is skipped; the trip goes on
// with the next, and the kind is read again once it is free.
TEST_F(PollTripTest, AReadOfAKindStillWaitingIsSkippedAndTheTripGoesOn) {
  routes.json("GET /v1/status", R"({"state":"running"})");
  // runningBefore has to be true: with the status read skipped, it is what makes the trip ask for
  // the traffic.
  const PollTrip::Plan plan{.status = true, .runningBefore = true, .nodes = true};
  const QStringList all{"GET /v1/status", "GET /v1/traffic", "GET /v1/nodes"};
  for (Kind held : {Kind::status, Kind::traffic, Kind::nodes}) {
    SCOPED_TRACE(static_cast<int>(held));
    // claim() gives a non-zero number for a free kind and 0 while the kind is taken. The first
    // claim plays the earlier trip that still waits.
    ASSERT_NE(shared.claim(held), 0u);
    ASSERT_EQ(shared.claim(held), 0u);
    qsizetype before = mark();
    const Readings readings = trip(plan);
    QStringList expected = all;
    // The enum value serves as the index, so the kinds must be numbered 0, 1, 2 in the order of
    // the list: holding the traffic removes entry 1 and leaves status and nodes.
    expected.removeAt(static_cast<qsizetype>(held));
    EXPECT_EQ(since(before), expected);
    EXPECT_FALSE(readings.status.failure || readings.traffic.failure || readings.nodes.failure);
    // The trip must not free a claim that it did not make itself.
    EXPECT_TRUE(shared.waiting(held));

    shared.release(held);
    before = mark();
    trip(plan);
    EXPECT_EQ(since(before), all);
  }
}

// Reads of a kind are numbered in the order they are made, so that the
// model can tell a late answer from a newer one; a skipped read has none.
TEST_F(PollTripTest, ReadsOfAKindAreNumberedInTheOrderTheyAreMade) {
  routes.json("GET /v1/status", R"({"state":"running"})");
  const PollTrip::Plan plan{.status = true, .runningBefore = true, .nodes = true};
  const auto numbers = [](const Readings& r) {
    return std::array<quint64, 3>{r.status.sequence, r.traffic.sequence, r.nodes.sequence};
  };
  EXPECT_EQ(numbers(trip(plan)), (std::array<quint64, 3>{1, 1, 1}));
  EXPECT_EQ(numbers(trip(plan)), (std::array<quint64, 3>{2, 2, 2}));
  ASSERT_NE(shared.claim(Kind::status), 0u);  // read 3 of the status waits
  const Readings skipped = trip(plan);
  EXPECT_FALSE(skipped.status.made());
  // The claim used up number 3 though no request was sent for it, so the status goes from 2 to 4
  // while the other kinds count 3 and 4.
  EXPECT_EQ(numbers(skipped), (std::array<quint64, 3>{0, 3, 3}));
  shared.release(Kind::status);
  EXPECT_EQ(numbers(trip(plan)), (std::array<quint64, 3>{4, 4, 4}));
}

// The same bytes again give the value decoded before, sharing its storage;
// other bytes are decoded anew, and so is a list too long to keep twice.
TEST_F(PollTripTest, TheSameAnswerAgainIsTheValueDecodedBefore) {
  const PollTrip::Plan plan{.status = true, .runningBefore = false, .nodes = true};
  const Readings first = trip(plan);
  ASSERT_TRUE(first.nodes.answer && first.nodes.answer->nodes);
  const Readings again = trip(plan);
  ASSERT_TRUE(again.nodes.answer && again.nodes.answer->nodes);
  // Equal lists would not be enough here: shared storage shows that the second trip handed out the
  // earlier value.
  EXPECT_TRUE(again.nodes.answer->nodes->isSharedWith(*first.nodes.answer->nodes));
  EXPECT_TRUE(again.status.answer->state->isSharedWith(*first.status.answer->state));

  // This body is as long as kNodes and differs in one letter, so comparing sizes could not tell
  // them apart.
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"a"},{"tag":"c"}],"mode":"rule"})");
  const Readings changed = trip(plan);
  ASSERT_TRUE(changed.nodes.answer && changed.nodes.answer->nodes);
  EXPECT_EQ(changed.nodes.answer->nodes->at(1).tag, QStringLiteral("c"));

  routes.json("GET /v1/nodes", "{");
  EXPECT_TRUE(trip(plan).nodes.failure);

  QByteArray large = R"({"mode":"rule","nodes":[)";
  // Nodes are added until the body is past kMaxKeptBytes. The growing size gives each a different
  // tag, and the last one goes in without a comma to keep the JSON valid.
  while (large.size() <= PollTrip::Shared::kMaxKeptBytes)
    large += R"({"tag":"node )" + QByteArray::number(large.size()) + R"("},)";
  large += R"({"tag":"last"}]})";
  routes.json("GET /v1/nodes", large);
  const Readings long1 = trip(plan);
  const Readings long2 = trip(plan);
  ASSERT_TRUE(long1.nodes.answer && long2.nodes.answer);
  EXPECT_EQ(*long1.nodes.answer, *long2.nodes.answer);
  EXPECT_FALSE(long2.nodes.answer->nodes->isSharedWith(*long1.nodes.answer->nodes));
  EXPECT_TRUE(shared.nodes.bytes.isEmpty());
}

}  // namespace
