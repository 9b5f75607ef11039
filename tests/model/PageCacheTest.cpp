#include "ModelFixture.h"

#include "base/Printers.h"
#include "harness/AwaitTask.h"
#include "harness/OverTheCap.h"

#include <cmath>

namespace {

using Phase = AppModel::Phase;

// Its two loaders run a load to its end and append the length of each presented list to shown. So
// {1, 2} there means that a list of one was presented first and a list of two after it.
class PageCacheTest : public ModelTest {
 protected:
  // Loads the notices through the shared rule and records what was shown.
  PageLoad loadNotices(bool force = false) {
    auto outcome = awaitTask(model->loadPage<QList<Notice>>(
        QStringLiteral("notices"), CoreClient::notices(), Freshness::notices(), force,
        [this](const QList<Notice>& list) { shown.append(list.size()); }));
    // A task that gave no value yields a default PageLoad with no flag set.
    return outcome.value.value_or(PageLoad{});
  }
  PageLoad loadOrders(bool force = false) {
    auto outcome = awaitTask(model->loadPage<QList<Order>>(
        QStringLiteral("orders"), CoreClient::orders(), Freshness::orders(), force,
        [this](const QList<Order>& list) { shown.append(list.size()); }));
    return outcome.value.value_or(PageLoad{});
  }
  QList<qsizetype> shown;
};

TEST_F(PageCacheTest, AgesOfMissingFreshAndStoredEntries) {
  // A missing entry is infinitely old, whereas one stored at kDistantPast has a huge but finite
  // age, so the two can be told apart.
  EXPECT_TRUE(std::isinf(model->memoAge(QStringLiteral("plans"))));
  model->setMemo(QStringLiteral("plans"), 1);
  EXPECT_EQ(model->memoAge(QStringLiteral("plans")), 0);
  // The clock counts milliseconds, ages are in seconds: 1500 becomes 1.5.
  clock.advance(1500);
  EXPECT_DOUBLE_EQ(model->memoAge(QStringLiteral("plans")), 1.5);
  model->setMemo(QStringLiteral("stored"), 1, AppModel::kDistantPast);
  const double age = model->memoAge(QStringLiteral("stored"));
  EXPECT_TRUE(std::isfinite(age));
  EXPECT_GT(age, 1e10);  // beyond every limit
}

TEST_F(PageCacheTest, TypedReadOfAnotherTypeGivesNothing) {
  model->setMemo(QStringLiteral("orders"), QList<Order>{Order{QStringLiteral("T1")}});
  EXPECT_TRUE(model->memo<QList<Order>>(QStringLiteral("orders")).has_value());
  // Asking for a type other than the stored one gives an empty result, the same as a missing key,
  // and never a misread value.
  EXPECT_FALSE(model->memo<QList<StorePlan>>(QStringLiteral("orders")).has_value());
  EXPECT_FALSE(model->memo<qint64>(QStringLiteral("orders")).has_value());
  EXPECT_FALSE(model->memo<bool>(QStringLiteral("missing")).has_value());
}

TEST_F(PageCacheTest, MarkStaleKeepsValuesAndAnnouncesForgetRemoves) {
  int changes = 0;
  QObject::connect(model.get(), &AppModel::changed, model.get(), [&] { ++changes; });
  model->setMemo(QStringLiteral("orders"), qint64(3));
  model->setMemo(QStringLiteral("invite"), qint64(4));
  // One signal covers the whole call, and a key without an entry is passed over, not created.
  model->markStale({QStringLiteral("orders"), QStringLiteral("absent")});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model->memo<qint64>(QStringLiteral("orders")), 3);
  EXPECT_GT(model->memoAge(QStringLiteral("orders")), 1e10);
  EXPECT_FALSE(model->hasMemo(QStringLiteral("absent")));
  model->forget({QStringLiteral("invite"), QStringLiteral("absent")});
  EXPECT_FALSE(model->hasMemo(QStringLiteral("invite")));
  // Still one: neither the two setMemo calls nor forget() announce a change.
  EXPECT_EQ(changes, 1);
}

// One page's limit in seconds, and whether an entry of exactly that age still counts as fresh.
struct LimitCase {
  const char* key;
  Freshness freshness;
  bool freshAtLimit;
  double limit;
  friend void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.key; }
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, EntryExactlyAtTheLimit) {
  const LimitCase c = GetParam();
  EXPECT_EQ(c.freshness.fresh(c.limit), c.freshAtLimit);
  // One millisecond to either side, so the switch must happen at the limit itself.
  EXPECT_TRUE(c.freshness.fresh(c.limit - 0.001));
  EXPECT_FALSE(c.freshness.fresh(c.limit + 0.001));
}

// For notices and tickets the limit itself is already too old; for the other pages it is still
// fresh. At 300 seconds an orders entry can be used and a notices entry cannot.
INSTANTIATE_TEST_SUITE_P(Pages, LimitTest,
                         ::testing::Values(LimitCase{"plans", Freshness::plans(), true, 300},
                                           LimitCase{"orders", Freshness::orders(), true, 300},
                                           LimitCase{"paymethods", Freshness::payMethods(), true,
                                                     1800},
                                           LimitCase{"invite", Freshness::invite(), true, 300},
                                           LimitCase{"notices", Freshness::notices(), false, 300},
                                           LimitCase{"tickets", Freshness::tickets(), false, 60}));

TEST(FreshnessTest, UnlimitedAcceptsEvenAStoredCopy) {
  // This age is of the size that an entry stored at kDistantPast has, above 1e10 seconds.
  EXPECT_TRUE(Freshness::traffic().fresh(6.4e10));
}

TEST_F(PageCacheTest, FirstLoadShowsTheStoredCopyThenTheLiveAnswer) {
  startSignedIn();
  // The stored and the live copy are separate routes; their different lengths show which one was
  // presented.
  routes.json("GET /v1/notices?cached=1", R"([{"id":1}])");
  routes.json("GET /v1/notices", R"([{"id":1},{"id":2}])");
  const PageLoad load = loadNotices();
  EXPECT_TRUE(load.loaded);
  EXPECT_EQ(shown, (QList<qsizetype>{1, 2}));
  EXPECT_EQ(model->memo<QList<Notice>>(QStringLiteral("notices"))->size(), 2);
  // The live answer stamps the entry with the current time, and the virtual clock has not moved
  // since.
  EXPECT_EQ(model->memoAge(QStringLiteral("notices")), 0);
}

TEST_F(PageCacheTest, FreshEntryIsShownAndNotAskedForAgain) {
  startSignedIn();
  routes.json("GET /v1/orders?cached=1", "null");
  routes.json("GET /v1/orders", R"([{"trade_no":"A"}])");
  loadOrders();
  // Exactly the 300 seconds of the orders limit, which still count as fresh.
  clock.advance(300'000);
  const int before = mark();
  shown.clear();
  const PageLoad again = loadOrders();
  EXPECT_TRUE(again.fresh);
  EXPECT_EQ(shown, QList<qsizetype>{1});
  EXPECT_TRUE(since(before).isEmpty());
  loadOrders(true);  // forced
  // Force skips the age check. As an entry exists already, the stored copy is not asked for again,
  // just the live list.
  EXPECT_EQ(since(before), (QStringList{"GET /v1/orders"}));
}

TEST_F(PageCacheTest, NoticesAtTheirLimitAreAskedAgain) {
  startSignedIn();
  routes.json("GET /v1/notices?cached=1", "null");
  routes.json("GET /v1/notices", "null");  // null counts as an empty list
  loadNotices();
  EXPECT_EQ(shown, QList<qsizetype>{0});
  // The same 300 seconds as in the orders test, but here the limit is exclusive, so the visit asks
  // the core again.
  clock.advance(300'000);
  const int before = mark();
  loadNotices();
  EXPECT_EQ(since(before), (QStringList{"GET /v1/notices"}));
}

TEST_F(PageCacheTest, UnreachableCoreLeavesOnlyThePagesOwnError) {
  startSignedIn();
  // Taken down after the sign-in, so that the page load is the first thing to fail.
  coreDown();
  const PageLoad load = loadNotices();
  EXPECT_FALSE(load.loaded);
  EXPECT_EQ(load.error, CoreError::unreachable().message);
  EXPECT_TRUE(shown.isEmpty());
  // The failure is reported in the PageLoad for the page to show and must not raise a toast as
  // well.
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(PageCacheTest, FailedLiveLoadKeepsTheEntryAndAuthEndsTheSignIn) {
  startSignedIn();
  // An entry this old does not satisfy the limit, so the load asks the core and its failure can be
  // seen next to a kept entry.
  model->setMemo(QStringLiteral("orders"), QList<Order>{}, AppModel::kDistantPast);
  routes.json("GET /v1/orders", R"({"error":"坏了"})", 500);
  PageLoad load = loadOrders();
  EXPECT_EQ(load.error, QStringLiteral("坏了"));
  EXPECT_TRUE(model->hasMemo(QStringLiteral("orders")));
  // An error of kind auth does more than fail the load: it ends the sign-in and moves the model to
  // the auth phase.
  routes.json("GET /v1/orders", R"({"error":"x","kind":"auth"})", 401);
  load = loadOrders();
  EXPECT_TRUE(load.authEnded);
  EXPECT_EQ(model->phase(), Phase::auth);
}

TEST_F(PageCacheTest, OptionsKeepOnNullTreatAuthAsOrdinaryAndAnnounce) {
  startSignedIn();
  routes.json("GET /v1/invite?cached=1", R"({"code":"OLD"})");
  routes.json("GET /v1/invite", "null");
  int changes = 0;
  QObject::connect(model.get(), &AppModel::changed, model.get(), [&] { ++changes; });
  PageLoadOptions options;
  // A null live answer then leaves the entry as it is and sets keptOnNull instead of loaded.
  options.keepOnNull = true;
  options.announce = true;
  auto kept = awaitTask(model->loadPage<InviteInfo>(QStringLiteral("invite"), CoreClient::invite(),
                                                    Freshness::invite(), false, nullptr, options));
  ASSERT_TRUE(kept.ok());
  EXPECT_TRUE(kept.value->keptOnNull);
  EXPECT_FALSE(kept.value->loaded);
  const auto entry = model->memo<InviteInfo>(QStringLiteral("invite"));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->code, QStringLiteral("OLD"));
  EXPECT_EQ(changes, 1);  // the stored copy, not the null answer

  routes.error("GET /v1/orders", QStringLiteral("expired"), QStringLiteral("auth"), 401);
  PageLoadOptions quiet;
  // The same kind of error that ends the sign-in elsewhere is now an ordinary one: its text is
  // returned and the phase stays main.
  quiet.authIsOrdinary = true;
  auto failed = awaitTask(model->loadPage<QList<Order>>(
      QStringLiteral("orders"), CoreClient::orders(), Freshness::orders(), true, nullptr, quiet));
  ASSERT_TRUE(failed.ok());
  EXPECT_FALSE(failed.value->authEnded);
  EXPECT_EQ(failed.value->error, QStringLiteral("expired"));
  EXPECT_EQ(model->phase(), Phase::main);
}

// A list over the core link's reply cap is not an error to offer again: the
// entry remembers it like a list, so that a visit within the page's limit and
// a timed refresh of any age ask nothing, while a user's forced load asks
// once. A list that fits again takes its place.
TEST_F(PageCacheTest, AListOverTheCapIsTooLargeAndAskedForOncePerUserAction) {
  startSignedIn();
  routes.json("GET /v1/orders?cached=1", "null");
  routes.set("GET /v1/orders", overTheCap());
  PageLoad load = loadOrders();
  EXPECT_TRUE(load.tooLarge);
  EXPECT_FALSE(load.error) << "not a failure with a retry";
  EXPECT_TRUE(shown.isEmpty()) << "no rows are shown as the core's";
  EXPECT_TRUE(model->memoTooLarge(QStringLiteral("orders")));
  EXPECT_FALSE(model->memo<QList<Order>>(QStringLiteral("orders")));
  EXPECT_EQ(count("GET /v1/orders"), 1);

  // Exactly at the orders limit. The remembered refusal ages like a list and is still fresh here.
  clock.advance(300'000);
  load = loadOrders();  // a visit within the limit
  EXPECT_TRUE(load.tooLarge);
  EXPECT_TRUE(load.fresh);
  PageLoadOptions timed;
  // The loads below pass force, yet the timed option keeps them from asking while the entry is
  // marked as too large, although each tick adds twice the limit.
  timed.timed = true;
  for (int tick = 0; tick < 3; ++tick) {
    clock.advance(600'000);
    auto again = awaitTask(model->loadPage<QList<Order>>(
        QStringLiteral("orders"), CoreClient::orders(), Freshness::orders(), true, nullptr, timed));
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value->tooLarge);
  }
  EXPECT_EQ(count("GET /v1/orders"), 1) << "neither visits nor timers read it again";
  EXPECT_EQ(count("GET /v1/orders?cached=1"), 1);

  load = loadOrders(true);  // the user's own
  EXPECT_TRUE(load.tooLarge);
  EXPECT_EQ(count("GET /v1/orders"), 2);

  routes.json("GET /v1/orders", R"([{"trade_no":"A"}])");
  load = loadOrders(true);
  EXPECT_TRUE(load.loaded);
  EXPECT_FALSE(load.tooLarge);
  EXPECT_FALSE(model->memoTooLarge(QStringLiteral("orders")));
  // None of the oversized answers was presented, so the list that fits is the first one shown.
  EXPECT_EQ(shown, QList<qsizetype>{1});
}

// The stored copy is the core's copy of its last live answer: one over the
// cap is the answer, and the live list is not read to the cap as well.
TEST_F(PageCacheTest, AStoredCopyOverTheCapIsTheAnswer) {
  startSignedIn();
  routes.set("GET /v1/notices?cached=1", overTheCap());
  routes.json("GET /v1/notices", R"([{"id":1}])");
  const PageLoad load = loadNotices();
  EXPECT_TRUE(load.tooLarge);
  EXPECT_FALSE(load.error);
  // Not asked at all: reading the live list would run into the same cap again.
  EXPECT_EQ(count("GET /v1/notices"), 0);
  EXPECT_TRUE(model->memoTooLarge(QStringLiteral("notices")));
  // Marked stale (a change the list may reflect), the next visit asks again.
  model->markStale({QStringLiteral("notices")});
  EXPECT_TRUE(loadNotices().loaded);
  EXPECT_EQ(shown, QList<qsizetype>{1});
}

// A page that needs a part of a long list keeps that part: made on the
// worker, stored and presented as that part, with the cache's rules.
TEST_F(PageCacheTest, AKeptPartIsStoredInPlaceOfTheList) {
  startSignedIn();
  routes.json("GET /v1/orders?cached=1", R"([{"trade_no":"A"}])");
  routes.json("GET /v1/orders", R"([{"trade_no":"A"},{"trade_no":"B"},{"trade_no":"C"}])");
  QList<qsizetype> parts;
  // Reduces a list to its length. The result type differs from the list's, so the checks below can
  // tell which of the two was stored.
  std::function<qsizetype(QList<Order>)> keep = [](QList<Order> orders) { return orders.size(); };
  auto outcome = awaitTask(model->loadPage<QList<Order>, qsizetype>(
      QStringLiteral("orders"), CoreClient::orders(), Freshness::orders(), false,
      [&parts](const qsizetype& part) { parts.append(part); }, {}, keep));
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.value->loaded);
  // The reduction is applied to the stored copy and to the live answer alike.
  EXPECT_EQ(parts, (QList<qsizetype>{1, 3}));
  EXPECT_EQ(model->memo<qsizetype>(QStringLiteral("orders")), 3);
  EXPECT_FALSE(model->memo<QList<Order>>(QStringLiteral("orders")));
}

TEST_F(PageCacheTest, TrafficStopsAfterAStoredCopy) {
  startSignedIn();
  routes.json("GET /v1/traffic-log?cached=1", R"([{"date":"2026-12-01","up":1,"down":2}])");
  const int before = mark();
  auto outcome = awaitTask(model->loadPage<QList<DayTraffic>>(
      QStringLiteral("traffic"), CoreClient::trafficLog(), Freshness::traffic(), false, nullptr));
  ASSERT_TRUE(outcome.ok());
  // Traffic has no age limit, so the stored copy is fresh enough and the live route is left alone.
  EXPECT_TRUE(outcome.value->fresh);
  EXPECT_EQ(since(before), (QStringList{"GET /v1/traffic-log?cached=1"}));
}

TEST_F(PageCacheTest, LoadThatOutlivesTheSignInStoresNothing) {
  startSignedIn();
  ScriptedReply slow = ScriptedReply::json(R"([{"id":9}])");
  // Real time, not the virtual clock: the answer is on its way long enough for the sign-out to
  // overtake it.
  slow.delay = std::chrono::milliseconds(200);
  routes.json("GET /v1/notices?cached=1", "null");
  routes.set("GET /v1/notices", slow);
  // Spawned without waiting for its end, because the load has to be under way when the user signs
  // out.
  Tasks::spawn(model->loadPage<QList<Notice>>(QStringLiteral("notices"), CoreClient::notices(),
                                              Freshness::notices(), false, nullptr));
  QElapsedTimer waited;
  waited.start();
  // Goes on once the live request has reached the core. Signing out earlier would test a load that
  // never asked.
  while (count("GET /v1/notices") == 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents();
  run(model->logout());
  // Lets the late answer arrive, so that the check below sees what the model did with it.
  settle();
  EXPECT_FALSE(model->hasMemo(QStringLiteral("notices")));
}

// A reload's answer has come and is being kept (its unchanged records take
// the storage of those shown) on the core link's pool when the sign-in ends:
// the next hand-back of a worker after the answer's own is the keep's.
class KeptPastTheSignInTest : public ModelTest,
                              public ::testing::WithParamInterface<SignInEnding> {
 protected:
  // The ids of every list shown, one string a list.
  QStringList shown;
  PageLoad loadNotices(bool force) {
    auto outcome = awaitTask(model->loadPage<QList<Notice>>(
        QStringLiteral("notices"), CoreClient::notices(), Freshness::notices(), force,
        [this](const QList<Notice>& list) {
          QStringList ids;
          for (const Notice& notice : list) ids << QString::number(notice.id);
          shown << ids.join(QLatin1Char(','));
        }));
    return outcome.value.value_or(PageLoad{});
  }
};

TEST_P(KeptPastTheSignInTest, TheOldUsersAnswerIsNeitherStoredNorShown) {
  const SignInEnding ending = GetParam();
  startSignedIn();
  routes.json("GET /v1/notices?cached=1", "null");
  routes.json("GET /v1/notices", R"([{"id":1}])");
  loadNotices(false);
  // The record with id 1 is unchanged and id 2 is new, so keeping this answer has an old record to
  // share.
  routes.json("GET /v1/notices", R"([{"id":1},{"id":2}])");
  shown.clear();
  const int asked = mark();
  // The first hand-back brings the answer and the second the kept list. Acting before the second
  // ends the sign-in when the list is ready but not yet stored or shown.
  BeforeResume keepEnds(2, [&] {
    EXPECT_EQ(since(asked), QStringList{"GET /v1/notices"});
    endSignIn(ending);
  });
  const PageLoad load = loadNotices(true);
  // Without this check the test could pass although the sign-in never ended during the load.
  ASSERT_TRUE(keepEnds.acted());
  // The load gives up silently: neither success nor failure is reported to a page whose user is
  // gone.
  EXPECT_FALSE(load.loaded || load.error || load.authEnded);
  EXPECT_EQ(shown, QStringList{"1"});  // the entry before the reload, no more
  EXPECT_FALSE(model->hasMemo(QStringLiteral("notices")));

  // The next user's page shows their own notices, asked for afresh.
  if (ending != SignInEnding::newSignIn) run(model->showMain());
  ASSERT_EQ(model->phase(), Phase::main);
  routes.json("GET /v1/notices", R"([{"id":3}])");
  shown.clear();
  const int signedIn = mark();
  EXPECT_TRUE(loadNotices(false).loaded);
  EXPECT_EQ(shown, QStringList{"3"});
  // The entry went with the old sign-in, so this is a first load again, stored copy before live
  // list.
  EXPECT_EQ(since(signedIn), (QStringList{"GET /v1/notices?cached=1", "GET /v1/notices"}));
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, KeptPastTheSignInTest,
                         ::testing::Values(SignInEnding::signOut, SignInEnding::expired,
                                           SignInEnding::newSignIn),
                         ::testing::PrintToStringParamName());

TEST_F(PageCacheTest, OutsideMainALoadAsksAndShowsNothing) {
  // A page built while a sign-in ends (or before one begins) must not fill
  // the cache that the next user finds.
  routes.json("GET /v1/notices?cached=1", R"([{"id":1}])");
  routes.json("GET /v1/notices", R"([{"id":2}])");
  // The first pass runs before any sign-in, the second after one has ended. Swapping them would
  // lose the case of a model that was never signed in.
  for (const bool signedOut : {false, true}) {
    if (signedOut) {
      startSignedIn();
      run(model->logout());
    }
    const int before = mark();
    // Forced, so that no age rule can be the reason why nothing is asked.
    const PageLoad load = loadNotices(true);
    EXPECT_TRUE(since(before).isEmpty()) << signedOut;
    EXPECT_FALSE(load.loaded || load.fresh || load.error) << signedOut;
    EXPECT_FALSE(model->hasMemo(QStringLiteral("notices"))) << signedOut;
    EXPECT_TRUE(shown.isEmpty()) << signedOut;
  }
}

}  // namespace
