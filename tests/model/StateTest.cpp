/*
 * Drives one AppModel per test and checks what it shows, what it signals and which requests it
 * sends. A test first sets the replies, keyed by method and path, then calls the model, lets the
 * work finish with settle(), run() or awaitTask(), and reads the state back. Timed behaviour is
 * driven by advance(), and mark() with since() cuts the request log so that a check sees just what
 * its own step sent. Many tests begin with startSignedIn(), because the model acts differently in
 * its starting, auth and main phases. The parameterized suite sends one late "auth" error down
 * eight different calls and expects the same untouched sign-in after each.
 */
#include "ModelFixture.h"

#include "harness/AwaitTask.h"
#include "model/AdvancedStore.h"

#include <algorithm>
#include <functional>

namespace {

using Phase = AppModel::Phase;

// A view factory with no widget behind it. The tests look at entry ids, stack sizes, widths and
// locks, so they need no built view.
QWidget* noView() {
  return nullptr;
}

class StateTest : public ModelTest {};

// --- Pages, stack, dialog ------------------------------------------------------------

TEST(PageTest, MadeOnlyFromItsExactText) {
  EXPECT_EQ(pageFromRaw(QStringLiteral("store")), Page::store);
  // The match is case-sensitive, and text that names no page gives an empty optional instead of a
  // default page.
  EXPECT_FALSE(pageFromRaw(QStringLiteral("Store")).has_value());
  EXPECT_FALSE(pageFromRaw(QString()).has_value());
  // Pins both the texts and the order of allPages(): a renamed, added or moved page changes this
  // list.
  QStringList texts;
  for (Page page : allPages()) texts << rawValue(page);
  EXPECT_EQ(texts, (QStringList{"connect", "store", "account", "activity", "settings"}));
}

TEST_F(StateTest, NavigateEmptiesTheStackAndKeepsTheDialog) {
  model->push(noView);
  model->push(noView);
  // The same factory pushed twice gives two ids, so an id names the stack entry and not the view
  // it builds.
  EXPECT_NE(model->stack()[0].id, model->stack()[1].id);
  model->showDialog(noView, 440, false);
  model->navigate(Page::connect);
  EXPECT_TRUE(model->stack().isEmpty());
  EXPECT_TRUE(model->dialog().has_value());
}

TEST_F(StateTest, BackAndReplaceWorkOnTheTopEntry) {
  // back() on an empty stack does nothing.
  model->back();
  EXPECT_TRUE(model->stack().isEmpty());
  // With nothing on the stack, replace() acts as a push: the size goes from 0 to 1.
  model->replace(noView);
  ASSERT_EQ(model->stack().size(), 1);
  const QUuid first = model->stack()[0].id;
  model->push(noView);
  // A replacement swaps the top entry alone: the size stays 2 and the entry below keeps its id.
  model->replace(noView);
  ASSERT_EQ(model->stack().size(), 2);
  EXPECT_EQ(model->stack()[0].id, first);
  model->back();
  EXPECT_EQ(model->stack().size(), 1);
}

// What the shell notes of the focus on a covered view comes back once, to
// the view that back() uncovers; a replacement covers the same view and
// keeps the note, any other move drops it.
TEST_F(StateTest, TheNoteOfACoveredViewsFocusComesBackWithBackOnly) {
  // Turns an absent note into -1, a value no test notes. A note of another type than int would
  // make any_cast throw.
  const auto noteOf = [](const std::any& note) {
    return note.has_value() ? std::any_cast<int>(note) : -1;
  };
  model->push(noView);
  // A note is made after the push and belongs to the view underneath: 1 to the page under the
  // first entry, 2 to the first entry under the second. The first back() therefore yields 2 and
  // the second yields 1.
  model->noteCoveredFocus(1);
  model->push(noView);
  model->noteCoveredFocus(2);
  model->replace(noView);
  model->back();
  EXPECT_EQ(noteOf(model->takeUncoveredFocus()), 2) << "kept across the replacement";
  EXPECT_EQ(noteOf(model->takeUncoveredFocus()), -1) << "handed back once";
  model->back();
  EXPECT_EQ(noteOf(model->takeUncoveredFocus()), 1);

  for (const auto& move : std::initializer_list<std::function<void()>>{
           [this] { model->push(noView); }, [this] { model->replace(noView); },
           [this] { model->navigate(Page::store); }}) {
    model->push(noView);
    model->noteCoveredFocus(3);
    model->back();
    // back() has just uncovered a view whose note 3 nobody took. The move must drop it, or a later
    // take would hand focus meant for one view to another.
    move();
    EXPECT_EQ(noteOf(model->takeUncoveredFocus()), -1);
    // Empties the stack, so the next move also starts from a bare page.
    model->navigate(Page::connect);
  }
}

// The page and the sub-page over it in one change: whoever hears of the page
// finds the sub-page already there.
TEST_F(StateTest, NavigatingWithASubPageShowsThePageWithItOnTop) {
  model->push(noView);
  model->push(noView);
  // Holds the stack size seen at each pageChanged. A single 1 proves two things: the signal came
  // once, and by then the two old entries were gone and the new one was in place.
  QList<qsizetype> stackAtPageChange;
  QObject::connect(model.get(), &AppModel::pageChanged, model.get(),
                   [this, &stackAtPageChange] { stackAtPageChange.append(model->stack().size()); });
  model->navigate(Page::account, noView);
  EXPECT_EQ(model->page(), Page::account);
  ASSERT_EQ(model->stack().size(), 1);
  EXPECT_EQ(stackAtPageChange, QList<qsizetype>{1});
}

TEST_F(StateTest, NavigateRefreshesAStaleAccountOnlyForConnectAndAccount) {
  startSignedIn();
  for (Page page : {Page::store, Page::activity, Page::settings}) {
    // Set anew in each round, so that every page is entered with an account old enough to refresh.
    model->accountAt = model->now() - 300'000;
    const int before = mark();
    model->navigate(page);
    // An absent request proves something only after settle(): before it, a request just started
    // might not be in the log yet.
    settle();
    EXPECT_FALSE(since(before).contains(QStringLiteral("GET /v1/account")))
        << rawValue(page).toStdString();
  }
  for (Page page : {Page::connect, Page::account}) {
    model->accountAt = model->now() - 300'000;
    const int before = mark();
    model->navigate(page);
    settle();
    EXPECT_TRUE(since(before).contains(QStringLiteral("GET /v1/account")))
        << rawValue(page).toStdString();
  }
}

// Every account load dates itself: a refresh that follows finds it fresh.
TEST_F(StateTest, AnAccountLoadStampsItsStart) {
  startSignedIn();
  // Makes the account as stale as it can be, so that only the stamp set by loadAccount() can hold
  // back the refresh below.
  model->accountAt = AppModel::kDistantPast;
  const int before = mark();
  model->loadAccount();
  // Checked before settle(), while the answer is still out: the stamp is set when the load starts.
  // If it were set on the answer, the refresh on the next line would send a second request.
  EXPECT_EQ(model->accountAt, model->now());
  model->refreshAccountIfStale();
  settle();
  EXPECT_EQ(since(before).count(QStringLiteral("GET /v1/account")), 1);
}

TEST_F(StateTest, RefreshIfStaleHonoursPhaseAndAge) {
  model->refreshAccountIfStale();  // starting
  settle();
  EXPECT_TRUE(requests().isEmpty());
  startSignedIn();
  // The age limit is tested from both sides: at 299'000 the account is still fresh, at 300'000 it
  // is stale.
  model->accountAt = model->now() - 299'000;
  int before = mark();
  model->refreshAccountIfStale();
  settle();
  EXPECT_FALSE(since(before).contains(QStringLiteral("GET /v1/account")));
  model->accountAt = model->now() - 300'000;
  before = mark();
  model->refreshAccountIfStale();
  model->refreshAccountIfStale();  // stamped: the second does nothing
  settle();
  EXPECT_EQ(since(before).count(QStringLiteral("GET /v1/account")), 1);
  EXPECT_EQ(model->accountAt, model->now());
}

TEST_F(StateTest, LockedDialogDropsNewDialogsUntilItClosesItself) {
  const QUuid locked = model->showDialog(noView, 460, true);
  // A dropped dialog is reported by a null id, so a caller can tell that its dialog was not shown.
  EXPECT_TRUE(model->showDialog(noView, 600, false).isNull());
  EXPECT_EQ(model->dialog()->id, locked);
  EXPECT_EQ(model->dialogWidth(), 460);
  model->dismissDialog();  // the user cannot dismiss it
  EXPECT_TRUE(model->dialog().has_value());
  // closeDialog() with the matching id works on a locked dialog, where dismissDialog() does not.
  model->closeDialog(locked);
  EXPECT_FALSE(model->dialog().has_value());
  // The lock has to go with its dialog. Left set, it would make showDialog() drop the next one,
  // which the last check rules out.
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_FALSE(model->showDialog(noView, 420, false).isNull());
}

// Width and lock belong to the dialog shown: 420 and unlocked must not outlive the replacement.
TEST_F(StateTest, UnlockedDialogIsReplacedWithItsOwnWidthAndLock) {
  model->showDialog(noView, 420, false);
  model->showDialog(noView, 520, true);
  EXPECT_EQ(model->dialogWidth(), 520);
  EXPECT_TRUE(model->dialogLocked());
}

TEST_F(StateTest, DialogClosesOnlyItself) {
  const QUuid confirm = model->showDialog(noView, 460, false);
  const QUuid forcedUpdate = model->showDialog(noView, 460, true);
  // The id no longer matches the open dialog, so the call does nothing. Closing whatever is open
  // would let a finished old task remove a locked dialog that the user cannot dismiss.
  model->closeDialog(confirm);  // a late success of the replaced dialog
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialog()->id, forcedUpdate);
  EXPECT_TRUE(model->dialogLocked());
}

TEST_F(StateTest, UserDismissesAnUnlockedDialog) {
  model->showDialog(noView, 420, false);
  model->dismissDialog();
  EXPECT_FALSE(model->dialog().has_value());
}

// --- Toast ----------------------------------------------------------------------------------

TEST_F(StateTest, NewerToastReplacesAndOwnsTheTimer) {
  // A toast lasts 2600 ms from its own show(). "one" is shown at 0 and "two" at 1000, so the
  // checks fall at 2600, when the first timer would have fired, at 3599 and at 3600, when the
  // second one ends.
  model->show(QStringLiteral("one"));
  advance(1000);
  model->show(QStringLiteral("two"));
  EXPECT_EQ(model->toast(), QStringLiteral("two"));
  advance(1600);  // 2.6 s after the first
  EXPECT_EQ(model->toast(), QStringLiteral("two"));
  advance(999);
  EXPECT_EQ(model->toast(), QStringLiteral("two"));
  advance(1);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(StateTest, SameToastTwiceCountsFromTheSecond) {
  model->show(QStringLiteral("same"));
  advance(2000);
  model->show(QStringLiteral("same"));
  // Now at 4000, past the 2600 at which the first toast would have ended. The second began at 2000
  // and ends at 4600, so equal text still restarts the timer.
  advance(2000);
  EXPECT_EQ(model->toast(), QStringLiteral("same"));
  advance(600);
  EXPECT_FALSE(model->toast().has_value());
}

// Each show() emits toastChanged and changed once. A shortcut for equal text would leave both
// counts at 1.
TEST_F(StateTest, EveryAssignmentSignalsEvenWhenEqual) {
  int toasts = 0;
  int changes = 0;
  QObject::connect(model.get(), &AppModel::toastChanged, model.get(), [&] { ++toasts; });
  QObject::connect(model.get(), &AppModel::changed, model.get(), [&] { ++changes; });
  model->show(QStringLiteral("x"));
  model->show(QStringLiteral("x"));
  EXPECT_EQ(toasts, 2);
  EXPECT_EQ(changes, 2);
}

// --- Links and calls ---------------------------------------------------------------------

TEST_F(StateTest, OnlyHttpAndHttpsLinksOpen) {
  QList<QUrl> opened;
  model->openExternally = [&](const QUrl& url) {
    opened.append(url);
    return true;
  };
  // An absent link and an empty one are both ignored, so callers can pass an optional field as it
  // is.
  model->open(std::nullopt);
  model->open(QString());
  model->open(QStringLiteral("mailto:a@example.com"));
  // Text without a scheme is dropped, not completed to an http address.
  model->open(QStringLiteral("example.com/page"));
  // The scheme must be in lower case. QUrl lowers the scheme when it parses, so this link is told
  // apart by its text, not by QUrl::scheme().
  model->open(QStringLiteral("HTTPS://example.com"));
  model->open(QStringLiteral("file:///etc/passwd"));
  model->open(QStringLiteral("https://example.com/a"));
  model->open(QStringLiteral("http://example.com/b"));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                 QUrl(QStringLiteral("http://example.com/b"))}));
}

TEST_F(StateTest, ALinkNoBrowserCouldOpenIsReported) {
  bool browser = false;
  // Captures the flag by reference, so the same hook can fail first and succeed later. Its return
  // value tells the model whether a browser took the link.
  model->openExternally = [&](const QUrl&) { return browser; };
  model->open(QStringLiteral("https://pay.example.com/T-1"));
  EXPECT_EQ(model->toast(), QStringLiteral("无法打开浏览器，请检查系统的默认浏览器设置"));
  // Outlasts the 2600 ms of the toast, so the next check sees whether the successful open added
  // one of its own.
  advance(3000);
  browser = true;
  model->open(QStringLiteral("https://pay.example.com/T-1"));
  EXPECT_FALSE(model->toast());
  browser = false;
  model->open(QStringLiteral("mailto:a@example.com"));  // not ours to open: no word either
  EXPECT_FALSE(model->toast());
}

// The co_return is not reached, but it makes this a coroutine. The throw is then kept in the task
// and comes out where the task is awaited; a plain function would throw at the call, before call()
// had a task to watch. The error is taken by value so that the coroutine holds its own copy.
QCoro::Task<int> failing(CoreError error) {
  throw error;
  co_return 0;
}

QCoro::Task<int> succeeding() {
  co_return 7;
}

TEST_F(StateTest, CallRoutesFailures) {
  run(model->start());  // auth phase, so showAuth has a phase to keep
  auto ok = awaitTask(model->call(succeeding()));
  // Two optionals are nested: the outer one, from awaitTask(), says the task finished, and the
  // inner one, from call(), says it gave a value.
  EXPECT_EQ(ok.value, std::optional<std::optional<int>>(7));
  auto plain = awaitTask(model->call(failing(CoreError(QString(), QStringLiteral("坏了")))));
  // ok() with an empty inner value means that call() caught the error: its caller gets no result
  // and no exception, and the message goes to the toast.
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain.value->has_value());
  EXPECT_EQ(model->toast(), QStringLiteral("坏了"));
  auto down = awaitTask(model->call(failing(CoreError::unreachable())));
  EXPECT_EQ(model->toast(), CoreError::unreachable().message);
  // Puts a known text in the toast, so that the next check can show an "auth" error leaves it
  // alone and adds no message.
  model->show(QStringLiteral("cleared"));
  auto auth =
      awaitTask(model->call(failing(CoreError(QStringLiteral("auth"), QStringLiteral("x")))));
  EXPECT_EQ(model->toast(), QStringLiteral("cleared"));
  EXPECT_EQ(model->phase(), Phase::auth);
}

// --- Sign-in end ---------------------------------------------------------------------------

TEST_F(StateTest, ShowAuthFromMainClearsTheSignedInState) {
  startSignedIn();
  model->setMemo(QStringLiteral("plans"), 1);
  model->push(noView);
  // Locked on purpose: the end of the sign-in removes even a dialog that the user could not
  // dismiss, and clears its lock.
  model->showDialog(noView, 460, true);
  model->showAuth();
  EXPECT_EQ(model->phase(), Phase::auth);
  // The notice is set because the phase was main when showAuth() was called.
  EXPECT_EQ(model->authNotice(),
            QStringLiteral("登录已失效，请重新登录。可能在其他设备上修改了密码。"));
  EXPECT_FALSE(model->account().has_value());
  EXPECT_FALSE(model->hasMemo(QStringLiteral("plans")));
  EXPECT_TRUE(model->stack().isEmpty());
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_FALSE(model->nodes().nodes.has_value());
  EXPECT_FALSE(model->nodesLoaded());
  EXPECT_EQ(model->status().state, QStringLiteral("stopped"));
  EXPECT_FALSE(model->polling());
  EXPECT_FALSE(model->latencyWatchRunning());
}

TEST_F(StateTest, ShowAuthOutsideMainOnlySwitchesThePhase) {
  // The model has not been started here, so there is no sign-in to clear and the pushed entry must
  // survive.
  model->push(noView);
  model->showAuth();
  EXPECT_EQ(model->phase(), Phase::auth);
  EXPECT_FALSE(model->authNotice().has_value());
  EXPECT_EQ(model->stack().size(), 1);
  model->setAuthNotice(QStringLiteral("kept"));
  // A second call from the auth phase must not wipe or replace the notice the user is reading.
  model->showAuth();
  EXPECT_EQ(model->authNotice(), QStringLiteral("kept"));
}

TEST_F(StateTest, TheSignInEndsBeforeItsPagesAndDialogGo) {
  // Views that follow the stack and the dialog must find the phase gone from
  // main, or they rebuild (and load) the page underneath for nobody.
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"expired", [this] { model->showAuth(); }},
      {"signed out", [this] { run(model->logout()); }},
  };
  for (const Case& c : cases) {
    // Each round signs in again, because the one before it ended in the auth phase.
    startSignedIn();
    model->push(noView);
    model->showDialog(noView, 420, false);
    QList<Phase::Kind> seen;
    // Reads the phase at the moment of the signal, the only time when a wrong order shows:
    // afterwards it is auth either way.
    const auto record = [&] { seen.append(model->phase().kind); };
    const QMetaObject::Connection stack =
        QObject::connect(model.get(), &AppModel::stackChanged, model.get(), record);
    const QMetaObject::Connection dialog =
        QObject::connect(model.get(), &AppModel::dialogChanged, model.get(), record);
    c.end();
    // The slots refer to `seen`, which dies with this round while the model lives on. Left
    // connected, they would write to a dead list in the next round.
    QObject::disconnect(stack);
    QObject::disconnect(dialog);
    // One stackChanged and one dialogChanged, both with the phase already at auth. Clearing first
    // and switching afterwards would record main twice.
    EXPECT_EQ(seen, (QList<Phase::Kind>{Phase::auth, Phase::auth})) << c.name;
    EXPECT_TRUE(model->stack().isEmpty()) << c.name;
  }
}

TEST_F(StateTest, LogoutLeavesNoNotice) {
  startSignedIn();
  run(model->logout());
  EXPECT_EQ(count("POST /v1/logout"), 1);
  EXPECT_EQ(model->phase(), Phase::auth);
  // A sign-out the user asked for also starts in main but gives no notice, unlike showAuth().
  EXPECT_FALSE(model->authNotice().has_value());
  EXPECT_FALSE(model->account().has_value());
}

TEST_F(StateTest, LogoutGoesOnWhenTheCoreFails) {
  startSignedIn();
  // The core's refusal must not hold the user in: the model ends its side of the sign-in all the
  // same.
  routes.json("POST /v1/logout", R"({"error":"x"})", 500);
  run(model->logout());
  EXPECT_EQ(model->phase(), Phase::auth);
}

// --- Stale answers -------------------------------------------------------------------------

TEST_F(StateTest, AnswersArrivingAfterSignOutAreDropped) {
  startSignedIn();
  // Each delayed reply carries a value that would show if it were applied: an old email, the state
  // "running" and a node "old".
  ScriptedReply slowAccount = ScriptedReply::json(R"({"email":"old@example.com"})");
  slowAccount.delay = std::chrono::milliseconds(200);
  routes.set("GET /v1/account", slowAccount);
  ScriptedReply slowStatus = ScriptedReply::json(R"({"state":"running"})");
  slowStatus.delay = std::chrono::milliseconds(200);
  routes.set("GET /v1/status", slowStatus);
  ScriptedReply slowNodes = ScriptedReply::json(R"({"nodes":[{"tag":"old"}]})");
  slowNodes.delay = std::chrono::milliseconds(200);
  routes.set("GET /v1/nodes", slowNodes);

  model->loadAccount();
  Tasks::spawn(model->pollOnce(true));
  Tasks::spawn(model->reloadAccount());
  // Runs while the loads are still under way, so their answers come back to a sign-in that has
  // ended.
  model->showAuth();
  settle();
  EXPECT_FALSE(model->account().has_value());
  EXPECT_EQ(model->status().state, QStringLiteral("stopped"));
  EXPECT_FALSE(model->nodes().nodes.has_value());
}

// Every road that ends the sign-in on an "auth" error: the error of a request
// sent before the user signed out and in again must leave the new sign-in be.
struct LateAuthCase {
  const char* name;
  std::function<void(AppModel&, AdvancedStore&)> start;  // its first request gets the error
  // googletest finds this by argument-dependent lookup and prints a failing case by its name
  // instead of its raw bytes.
  friend void PrintTo(const LateAuthCase& c, std::ostream* out) { *out << c.name; }
};

// A plain function with a parameter, so the coroutine keeps its own copy of the pointer. The
// captures of a coroutine lambda would live in the lambda object and could be gone after the first
// suspension.
QCoro::Task<> disconnectOp(AppModel* m) {
  co_await m->core.send<CoreStatus>(QStringLiteral("POST"), QStringLiteral("/v1/disconnect"));
}

// ModelTest is already a test fixture, so just the parameter interface is added to it.
class LateAuthTest : public ModelTest, public ::testing::WithParamInterface<LateAuthCase> {
 protected:
  // A member, because the load spawned from it goes on after the case's start function has
  // returned.
  AdvancedStore store;
};

TEST_P(LateAuthTest, ErrorOfAnEarlierSignInLeavesTheNewOneAlone) {
  startSignedIn();
  // Must come before start(), so that the request sent there is the one to get the held error.
  holdNext(ScriptedReply::json(R"({"error":"expired","kind":"auth"})", 401));
  GetParam().start(*model, store);
  // A failed ASSERT inside a helper ends just the helper. This wrapper ends the test too, instead
  // of letting it check a sign-in that did not come about.
  ASSERT_NO_FATAL_FAILURE(answerLateIntoANewSignIn());
  EXPECT_EQ(model->phase(), Phase::main);
  EXPECT_FALSE(model->authNotice().has_value());
  EXPECT_TRUE(model->polling());
  // Matters for the busy runner: its error is ignored, yet the busy flag has to be released.
  EXPECT_FALSE(model->busy());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LateAuthTest,
    ::testing::Values(
        LateAuthCase{"call",
                     [](AppModel& m, AdvancedStore&) {
                       Tasks::spawn(m.call(m.core.send<Account>(QStringLiteral("GET"),
                                                                QStringLiteral("/v1/account"))));
                     }},
        LateAuthCase{"page load",
                     [](AppModel& m, AdvancedStore&) {
                       // Dates the memo far in the past, so it cannot pass for a fresh page and
                       // the load has a request to receive the error.
                       m.setMemo(QStringLiteral("notices"), QList<Notice>{},
                                 AppModel::kDistantPast);
                       Tasks::spawn(m.loadPage<QList<Notice>>(QStringLiteral("notices"),
                                                              CoreClient::notices(),
                                                              Freshness::notices(), true, nullptr));
                     }},
        LateAuthCase{"advanced store",
                     [](AppModel& m, AdvancedStore& store) { Tasks::spawn(store.load(m, true)); }},
        LateAuthCase{"account load", [](AppModel& m, AdvancedStore&) { m.loadAccount(); }},
        LateAuthCase{"account reload",
                     [](AppModel& m, AdvancedStore&) { Tasks::spawn(m.reloadAccount()); }},
        LateAuthCase{"poll", [](AppModel& m, AdvancedStore&) { Tasks::spawn(m.pollOnce(false)); }},
        LateAuthCase{"busy runner",
                     [](AppModel& m, AdvancedStore&) {
                       // This lambda is no coroutine: it just returns the task, which needs
                       // nothing of the lambda once it is made.
                       Tasks::spawn(m.runBusy([&m] { return disconnectOp(&m); }));
                     }},
        LateAuthCase{"node update",
                     [](AppModel& m, AdvancedStore&) { Tasks::spawn(m.updateNodes()); }}),
    [](const ::testing::TestParamInfo<LateAuthCase>& info) {
      // Test names may hold letters, digits and underscores, so "page load" becomes "page_load".
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(StateTest, LatencyWatchStopsWhenTheSignInEnds) {
  startSignedIn();
  // The core still reports a running test, which keeps the watch going after testLatency()
  // returns.
  routes.json("GET /v1/nodes", R"({"testing":true})");
  run(model->testLatency());
  ASSERT_TRUE(model->latencyWatchRunning());
  model->showAuth();
  EXPECT_FALSE(model->latencyWatchRunning());
  const int before = mark();
  // Time passes with no request at all, so the flag is not just cleared: the timers behind the
  // watch and the poll have stopped asking.
  advance(2000);
  EXPECT_TRUE(since(before).isEmpty());
}

// --- Account loading --------------------------------------------------------------------------

TEST_F(StateTest, StoredAccountShowsFirstAndStaysWhenTheLiveLoadFails) {
  routes.json("GET /v1/account?cached=1", R"({"email":"stored@example.com"})");
  routes.json("GET /v1/account", R"({"error":"暂时不可用"})", 500);
  startSignedIn();
  EXPECT_EQ(model->account()->email, QStringLiteral("stored@example.com"));
  // The failed live load puts its error beside the stored account and does not replace it.
  EXPECT_EQ(model->accountError(), QStringLiteral("暂时不可用"));
  const int before = mark();
  model->loadAccount();  // an account is shown: no stored-copy request
  settle();
  EXPECT_EQ(since(before), (QStringList{"GET /v1/account"}));
}

TEST_F(StateTest, ReloadReportsItsOutcome) {
  startSignedIn();
  auto fine = awaitTask(model->reloadAccount());
  ASSERT_TRUE(fine.ok());
  // An empty inner value means success; a failure gives the message to show.
  EXPECT_FALSE(fine.value->has_value());
  routes.json("GET /v1/account", R"({"error":"坏了"})", 500);
  auto bad = awaitTask(model->reloadAccount());
  EXPECT_EQ(bad.value, std::optional<std::optional<QString>>(QStringLiteral("坏了")));
  EXPECT_EQ(model->accountError(), QStringLiteral("坏了"));
  routes.json("GET /v1/account", R"({"error":"过期","kind":"auth"})", 401);
  auto expired = awaitTask(model->reloadAccount());
  EXPECT_EQ(expired.value, std::optional<std::optional<QString>>(QStringLiteral("过期")));
  EXPECT_EQ(model->phase(), Phase::auth);
  // The "auth" failure returns its message to the caller and ends the sign-in, but leaves
  // accountError() at the text of the failure before it.
  EXPECT_EQ(model->accountError(), QStringLiteral("坏了"));
}

// "ok" covers two cases, no account at all and an account whose answer names no state. Any state
// given, such as "exhausted", must come through.
TEST_F(StateTest, AccountStateDefaultsToOk) {
  EXPECT_EQ(model->accountState(), QStringLiteral("ok"));
  routes.json("GET /v1/account", R"({"email":"e"})");
  startSignedIn();
  EXPECT_EQ(model->accountState(), QStringLiteral("ok"));
  routes.json("GET /v1/account", R"({"state":"exhausted"})");
  awaitTask(model->reloadAccount());
  EXPECT_EQ(model->accountState(), QStringLiteral("exhausted"));
}

// --- Quiet update check and support ---------------------------------------------------------

TEST_F(StateTest, UpdateIsOfferedOncePerVersionAndForcedOnesLock) {
  int built = 0;
  model->features.makeUpdateDialog = [&](const UpdateInfo&) {
    ++built;
    return ViewFactory(noView);
  };
  run(model->checkUpdateQuietly(true));  // starting: nothing
  EXPECT_EQ(count("GET /v1/update?refresh=1"), 0);
  run(model->start());
  routes.json("GET /v1/update", R"({"available":true,"version_code":5})");
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 1);
  EXPECT_EQ(model->dialogWidth(), 460);
  EXPECT_FALSE(model->dialogLocked());
  // Closes the dialog first, so that the next check is held back by the version already offered
  // and not by an open dialog.
  model->dismissDialog();
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 1);  // offered once for this version

  routes.json("GET /v1/update", R"({"available":true,"version_code":6})");
  model->showDialog(noView, 420, false);
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 1);  // another dialog is open
  // Same version 6, now forced: it takes the place of the open unlocked dialog, to which the
  // unforced offer just gave way.
  routes.json("GET /v1/update", R"({"available":true,"version_code":6,"force":true})");
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 2);
  EXPECT_TRUE(model->dialogLocked());
}

// Without a version code the name tells offers apart. Treating a missing code as one fixed number
// would make 2.3.0 look like the 2.2.0 already offered.
TEST_F(StateTest, UpdatesWithoutCodeAreMarkedByTheirName) {
  int built = 0;
  model->features.makeUpdateDialog = [&](const UpdateInfo&) {
    ++built;
    return ViewFactory(noView);
  };
  run(model->start());
  routes.json("GET /v1/update", R"({"available":true,"version_name":"2.2.0"})");
  run(model->checkUpdateQuietly(false));
  model->dismissDialog();
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 1);
  routes.json("GET /v1/update", R"({"available":true,"version_name":"2.3.0"})");
  run(model->checkUpdateQuietly(false));
  EXPECT_EQ(built, 2);  // another version without a code is offered too
}

TEST_F(StateTest, SupportGoesToChatOrTickets) {
  int tickets = 0;
  int raised = 0;
  bool chatOpen = false;
  QStringList chats;
  QList<QUrl> opened;
  model->features.ticketListView = [&] {
    ++tickets;
    // The cast gives the lambda the return type QWidget*; a bare nullptr would make it
    // std::nullptr_t.
    return static_cast<QWidget*>(nullptr);
  };
  // Answers whether a chat was already open. False makes the model open one with the address, true
  // means that raising it was enough.
  model->features.raiseSupportChat = [&] {
    if (chatOpen) ++raised;
    return chatOpen;
  };
  model->features.openSupportChat = [&](const QString& url) { chats.append(url); };
  model->openExternally = [&](const QUrl& url) {
    opened.append(url);
    return true;
  };

  model->openSupport();  // no address: the ticket list
  EXPECT_EQ(model->stack().size(), 1);

  // Set before start(), which is where the model learns the support address.
  routes.json("GET /v1/info", R"({"support_url":"https://chat.example/s"})");
  run(model->start());
  model->openSupport();
  EXPECT_EQ(chats, QStringList{QStringLiteral("https://chat.example/s")});
  chatOpen = true;
  model->openSupport();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(chats.size(), 1);
  // The support address goes to the chat hook and not to the browser.
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(tickets, 0);  // the factory is the shell's to call
}

}  // namespace
