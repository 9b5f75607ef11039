#pragma once

#include "core/CoreClient.h"
#include "core/ListRead.h"
#include "core/Unchanged.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "model/Features.h"
#include "model/PollTrip.h"
#include "model/ReadBackoff.h"
#include "model/Tasks.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <any>
#include <array>
#include <bitset>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

// Builds a view. The shell calls it each time the view becomes visible (a page
// uncovered by back() is built afresh) and owns the widget it returns. A
// factory must not keep the widget it built.
using ViewFactory = std::function<QWidget*()>;

// One entry of the sub-page stack, or the open dialog. Identified by id alone:
// every push and every dialog gets a new random id.
struct SubPage {
  QUuid id;
  ViewFactory view;
  // Where the keyboard focus was on the view this sub-page covers, as the
  // shell noted it in its own terms (the model only keeps it): that view is
  // built afresh when it is uncovered, and the focus goes back to it there.
  std::any coveredFocus;

  bool operator==(const SubPage& other) const { return id == other.id; }
};

// The five top-level pages, in sidebar order.
enum class Page { connect, store, account, activity, settings };

// "connect", "store", "account", "activity", "settings".
QString rawValue(Page page);
// The page of exactly one of the five texts; none for any other text.
std::optional<Page> pageFromRaw(const QString& text);
const QList<Page>& allPages();

// How old a page-cache entry may be and still count as fresh.
struct Freshness {
  double limitSeconds = 0;
  bool limitIsFresh = true;  // an entry exactly at the limit still counts

  static Freshness upTo(double seconds) { return {seconds, true}; }
  static Freshness below(double seconds) { return {seconds, false}; }
  // Any entry counts, also a stored copy (the daily traffic).
  static Freshness unlimited() { return {std::numeric_limits<double>::infinity(), true}; }

  bool fresh(double ageSeconds) const {
    return limitIsFresh ? ageSeconds <= limitSeconds : ageSeconds < limitSeconds;
  }

  // The limits of the pages that load through the cache.
  static Freshness plans() { return upTo(300); }
  static Freshness orders() { return upTo(300); }
  static Freshness payMethods() { return upTo(1800); }
  static Freshness invite() { return upTo(300); }
  static Freshness notices() { return below(300); }
  static Freshness tickets() { return below(60); }
  static Freshness traffic() { return unlimited(); }
};

// How a page load differs from the usual rule.
struct PageLoadOptions {
  // A live answer of null leaves the entry and the page as they were (the
  // invitation record), instead of counting as an empty value.
  bool keepOnNull = false;
  // A failure of kind "auth" is an ordinary error for the caller; the
  // sign-in goes on (loads that run in the background of another page).
  bool authIsOrdinary = false;
  // Announces a change of the model after each value stored, for views that
  // read the entry without loading it (the pending-order banner).
  bool announce = false;
  // The page's own timed refresh, not a user's: a list the core link refused
  // for its size is not asked for again, whatever the age of that refusal.
  bool timed = false;
};

// The outcome of AppModel::loadPage.
struct PageLoad {
  // The entry was fresh enough: nothing was asked.
  bool fresh = false;
  // The live answer arrived and was stored.
  bool loaded = false;
  // The sign-in ended (kind "auth"); the model has already returned to sign-in.
  bool authEnded = false;
  // The live answer was null and the options keep what was there.
  bool keptOnNull = false;
  // The list is too large for the core link's reply cap, as the core answered
  // now or recently (the entry remembers it like a list): the page says so,
  // shows no rows and offers no retry.
  bool tooLarge = false;
  // The live request failed otherwise: the page's to show.
  std::optional<QString> error;
};

// The one application model: all the state the interface shows and
// every timer and task that keeps it current. Created once by the application
// delegate; views receive it by reference and refresh on its signals. Main
// thread only.
//
// Each published property has its own change signal and every assignment
// emits it, also when the value is unchanged, followed by changed(); the
// values the poll assigns every second (status, rates, the node list and
// whether it is loaded) are announced only when they change.
class AppModel : public QObject {
  Q_OBJECT

 public:
  struct Phase {
    enum Kind { unreachable, starting, auth, main };
    Kind kind = starting;
    QString message;  // why the core is unreachable

    static Phase unreachableWith(QString why) { return {unreachable, std::move(why)}; }
    bool operator==(const Phase& other) const {
      return kind == other.kind && (kind != unreachable || message == other.message);
    }
    bool operator==(Kind other) const { return kind == other; }
  };

  // Replaceable surroundings; tests give a virtual clock, a temporary defaults
  // file and the stand-in core's socket.
  struct Environment {
    Clock* clock = nullptr;                  // the system clock when null
    Defaults* defaults = nullptr;            // Defaults::standard() when null
    std::optional<QStringList> socketPaths;  // the core's usual sockets when absent
  };

  // The distant past: dates a stored copy or a stale entry so that its age
  // exceeds every limit. Finite, so ages never overflow (0001-01-01).
  static constexpr qint64 kDistantPast = -62135596800000;  // ms since 1970

  explicit AppModel(const QString& tenantID, QObject* parent = nullptr);
  AppModel(const QString& tenantID, const Environment& environment, QObject* parent = nullptr);
  ~AppModel() override;

  // --- Surroundings ----------------------------------------------------------

  const CoreClient core;
  Defaults& defaults;
  Clock& clock() const { return *clock_; }
  // Milliseconds since 1970 by the model's clock.
  qint64 now() const { return clock_->nowMs(); }

  // --- Published state (signal in brackets) ----------------------------------

  const Phase& phase() const { return phase_; }                 // phaseChanged
  const std::optional<Hello>& hello() const { return hello_; }  // helloChanged
  const Info& info() const { return info_; }                    // infoChanged
  const QImage& logo() const { return logo_; }                  // null when absent      logoChanged
  Page page() const { return page_; }                           // pageChanged
  const QList<SubPage>& stack() const { return stack_; }        // stackChanged
  const std::optional<SubPage>& dialog() const { return dialog_; }    // dialogChanged
  double dialogWidth() const { return dialogWidth_; }                 // dialogChanged
  bool dialogLocked() const { return dialogLocked_; }                 // dialogChanged
  const CoreStatus& status() const { return status_; }                // statusChanged
  const NodeList& nodes() const { return nodes_; }                    // nodesChanged
  bool nodesLoaded() const { return nodesLoaded_; }                   // nodesLoadedChanged
  const std::optional<Account>& account() const { return account_; }  // accountChanged
  const std::optional<QString>& accountError() const {
    return accountError_;
  }                                                                         // accountErrorChanged
  bool busy() const { return busy_; }                                       // busyChanged
  double downRate() const { return downRate_; }                             // ratesChanged
  double upRate() const { return upRate_; }                                 // ratesChanged
  const std::optional<QString>& toast() const { return toast_; }            // toastChanged
  const std::optional<QString>& authNotice() const { return authNotice_; }  // authNoticeChanged
  // The core link refused the last node list for its size. nodes() then
  // holds no node, and what the answer said besides its lists: the chosen
  // node, the mode, whether a test or an update runs (or, when that could
  // not be read, the chosen node and mode known before). The poll reads the
  // list again on a back-off (ReadBackoff), at once when the window is shown
  // or the home page opens; a user's update or latency test reads it at
  // once. Any list taken whole ends it.
  bool nodesTooLarge() const { return nodesTooLarge_; }  // nodesChanged
  // Whether the core has nodes to connect through and to test: a list with
  // nodes, or one too large to show (the core holds it, and connects through
  // the choice it keeps). Every control and rule that needs nodes asks this.
  bool hasNodes() const;  // nodesChanged

  // Written by pages: the account page after a subscription-link reset, the
  // refresh after a plan change, the sign-in forms (notice cleared).
  void setStatus(const CoreStatus& status);
  // A list equal to the one held keeps the held list's data (QList and
  // QMap compare their data first): an unchanged list is cheap to tell.
  // A list set here is the core's: it ends a too-large state.
  void setNodes(NodeList nodes);
  void setAuthNotice(const std::optional<QString>& notice);

  // Announces a change of state the views read without a property of their
  // own (a user default, the page cache): emits changed().
  void objectWillChange() { emit changed(); }

  // --- Plain state ------------------------------------------------------------

  // Whether the main window is shown; kept by the application delegate.
  bool windowVisible = true;
  // Whether the main window is on screen: shown, neither minimised nor
  // unexposed (covered wholly, on another desktop). Kept by the application
  // delegate; work done only for what the window shows (the pending-order
  // watch) waits while it is not, and windowShownChanged() says when it is
  // again. True until the delegate says otherwise. Coming on screen, it
  // has a node list too large to show read again at the next chance.
  void setWindowShown(bool shown);
  bool windowShown() const { return windowShown_; }
  // When an account request was last started by a refresh (ms since 1970).
  // loadAccount() and reloadAccount() stamp it.
  qint64 accountAt = kDistantPast;

  // --- Seams and the way up ---------------------------------------------------------

  // Hands a link to the default browser, false when none could open it;
  // QDesktopServices when unset. A seam for tests, not a way up.
  std::function<bool(const QUrl&)> openExternally;

  // Every call of the model and its views to a layer above them (see Features).
  Features features;

  // --- Navigation, dialog, toast, links -------------------------------------------

  // Sets the page and empties the stack (also for the current page); for
  // connect and account refreshes the account when stale, and connect has a
  // node list too large to show read again at the next chance. The dialog
  // stays.
  void navigate(Page page);
  // navigate(page) and push(view) as one change: the page itself is not
  // built on the way to the sub-page over it.
  void navigate(Page page, ViewFactory over);
  void push(ViewFactory view);
  void back();
  // Puts a new sub-page in place of the top one (or pushes onto an empty stack).
  // It covers the same view, and keeps the note of that view's focus.
  void replace(ViewFactory view);

  // The shell's note of where the focus was on the view that the top
  // sub-page covers, taken when it was pushed (see SubPage::coveredFocus).
  void noteCoveredFocus(std::any note);
  // The note of the sub-page that back() removed last, once: the view it
  // uncovered gives the focus back from it. Empty after any other move.
  std::any takeUncoveredFocus() { return std::exchange(uncoveredFocus_, {}); }

  // Opens the one modal dialog, replacing an unlocked one. Ignored while a
  // locked dialog is open. Returns the dialog's identity, null when ignored.
  QUuid showDialog(ViewFactory view, double width, bool locked);
  // A dialog closes itself: clears the slot and the lock, but only while the
  // slot still holds that dialog (a late success must not close a dialog
  // opened since). A dialog's view reads its id from dialog()->id when the
  // shell builds it (the slot holds it then) and passes that id here.
  void closeDialog(const QUuid& id);
  // The user dismissed the open dialog (Escape, the sheet): ignored while locked.
  void dismissDialog();
  // Empties the slot, whichever dialog holds it, unless that one is locked:
  // a late success that leads on to a page (the cashier after a top-up)
  // leaves no dialog over it, not even one opened since.
  void clearDialog();

  // Shows a toast for 2.6 s; a newer toast replaces it at once. The text is
  // shown as given: translate first.
  void show(const QString& text);

  // Opens an http or https link in the default browser; ignores anything
  // else. A toast says so when no browser could be opened.
  void open(const std::optional<QString>& link);

  // --- Core calls with the usual error routing -------------------------------

  // A page's core call. A dialog's goes through DialogCall::run
  // (model/DialogCall.h), which also keeps to the dialog's slot and its rules.

  // Runs op: kind "auth" ends the sign-in, any other failure becomes a toast;
  // both give none. Never throws.
  template <class T>
  requires(!std::is_void_v<T>) QCoro::Task<std::optional<T>> call(QCoro::Task<T> op);
  // The same for an operation without result: true on success.
  QCoro::Task<bool> call(QCoro::Task<> op);
  // The routing itself, for a failure caught elsewhere, of work begun under
  // generation: kind "auth" ends that sign-in (endSignInOnAuth), anything
  // else becomes a toast with the error's text.
  void showFailure(const std::exception_ptr& error, quint64 generation);
  // The one way a failed core call ends the sign-in. generation is
  // signInGeneration() as it was when the work began: a late "auth" answer to
  // a request of an earlier sign-in must not sign out the user who signed in
  // since. True when the failure is of kind "auth" (whether or not it still
  // ended anything), so the caller shows it nowhere else.
  bool endSignInOnAuth(const std::exception_ptr& error, quint64 generation);

  // --- Sign-in ----------------------------------------------------------------------

  // Returns to the sign-in phase. From main it also clears the signed-in state
  // and sets the notice that the sign-in expired. A failed core call reaches
  // it only through endSignInOnAuth.
  void showAuth();
  // Signs out at the core, clears the signed-in state, no notice.
  QCoro::Task<> logout();
  // Enters the main phase: connect page, account load, one full poll, the 1 s
  // poll, and once per sign-in a silent latency test. The timer starts as
  // soon as the first poll's status is in, without waiting for its node
  // list; showMain itself returns once the list is in too.
  QCoro::Task<> showMain();
  // A number that changes whenever a sign-in ends. Work started under one
  // value drops its answer when the value has changed meanwhile.
  quint64 signInGeneration() const { return generation_; }

  // --- Account ----------------------------------------------------------------------

  // Stamps accountAt, starts an account load and returns at once.
  void loadAccount();
  // In main, when accountAt is 300 s or more ago: loads.
  void refreshAccountIfStale();
  // A forced load: none on success, else the error's text.
  QCoro::Task<std::optional<QString>> reloadAccount();
  // The account's state, "ok" without an account or state.
  QString accountState() const;

  // --- Page cache ----------------------------------------------------------------

  // The value under key when it is a T; whatever its age.
  template <class T>
  std::optional<T> memo(const QString& key) const;
  // Stores value under key, dated at (now by default; kDistantPast for the
  // core's stored copy). No change signal.
  void setMemo(const QString& key, std::any value, std::optional<qint64> at = std::nullopt);
  // Seconds since the entry's date; infinity without an entry.
  double memoAge(const QString& key) const;
  bool hasMemo(const QString& key) const { return memo_.contains(key); }
  // Keeps the values but dates them in the distant past, then emits changed().
  void markStale(const QStringList& keys);
  // Removes the entries. No change signal.
  void forget(const QStringList& keys);

  // The page-load rule shared by every page that loads through the cache.
  // A page calls it from a member coroutine, for example:
  //
  //   QPointer<OrdersPage> self(this);
  //   const PageLoad load = co_await m.loadPage<QList<Order>>(
  //       QStringLiteral("orders"), CoreClient::orders(), Freshness::orders(), force,
  //       [self](const QList<Order>& orders) { if (self) self->showOrders(orders); });
  //   if (!self) co_return;
  //   if (load.error) ...  // inline when nothing is shown yet, else m.show(*load.error)
  //
  // What it does:
  // show the entry at once; stop when it is fresh (unless forced); without an
  // entry, show and keep the core's stored copy of the endpoint; then ask
  // for the live answer (null counts as empty) and keep it dated now. present
  // is called with each value as it arrives; it must check that its page
  // still exists (hold a QPointer). Answers that arrive after the sign-in ended are
  // dropped, and outside main it returns at once. The answer types are
  // std::optional<T> (see core/AnswerTypes.h).
  //
  // A list over the core link's reply cap (the stored copy's or the live
  // one) is kept as the entry "too large", dated like a list: a load that
  // would find a list fresh finds it so and asks nothing (PageLoad::tooLarge),
  // and neither does a timed refresh of any age. A stored copy over the cap
  // counts as the answer: the live one would be as long.
  //
  // keep, when given, makes the entry smaller than the answer (K from T) on
  // the worker that decoded it, where the rest is freed: for views that need
  // a part of a long list (the pending order of the home screen).
  template <class T, class K = T>
  QCoro::Task<PageLoad> loadPage(QString key, CachedRead<T> endpoint, Freshness freshness,
                                 bool force,
                                 std::type_identity_t<std::function<void(const K&)>> present,
                                 PageLoadOptions options = {},
                                 std::type_identity_t<std::function<K(T)>> keep = {});
  // Whether the entry under key says its list was too large, whatever its age.
  bool memoTooLarge(const QString& key) const;
  // Keeps under key that its list was too large, dated now.
  void setMemoTooLarge(const QString& key);

  // --- Start-up -----------------------------------------------------------------------

  // Greets the core until it answers, then loads the provider's info and logo
  // and enters main (connecting at once after "autoConnect" or a launch at
  // login) or auth; starts the quiet update check and its hourly timer.
  QCoro::Task<> start();
  // Hello.app_name, else the build's display name, else "Yarvo".
  QString appName() const;

  // --- Polling, nodes, latency ------------------------------------------------------

  // One poll (the 1 s timer runs it with full false).
  QCoro::Task<> pollOnce(bool full);
  QCoro::Task<> updateNodes();
  QCoro::Task<> testLatency();
  bool latencyWatchRunning() const { return latencyTimer_ != nullptr; }
  bool polling() const { return poll_ != nullptr; }

  bool connected() const;
  // "global" when the node list says so, else "rule".
  QString mode() const;
  // The selected node when it is in the list, else "" (the automatic choice).
  // This and the two below are found once per node list: cheap to ask.
  QString chosenNode() const;
  std::optional<NodeMeta> autoPick() const;
  // While connected on the automatic choice: the node it uses.
  std::optional<NodeMeta> autoShown() const;
  std::optional<NodeMeta> nodeMeta(const QString& tag) const;

  // --- Connection control ---------------------------------------------------------

  // The power button: disconnects, or checks for conflicting software (asking
  // for confirmation) and connects. Ignored while busy.
  QCoro::Task<> toggleConnect();
  static QString conflictText(const Conflicts& conflicts);
  // Picks a node ("" for automatic) and mode ("rule" or "global").
  QCoro::Task<> applyChoice(QString node, QString mode);
  // Connects again with the current choice when connected and not busy.
  QCoro::Task<> reconnectIfConnected();
  // Runs operation under the busy flag: kind "auth" ends the sign-in, any
  // other error becomes a toast followed by a status read. Callers test busy().
  QCoro::Task<> runBusy(std::function<QCoro::Task<>()> operation);

  // --- Updates and support -----------------------------------------------------------

  // Offers an available update once per version (a forced one always, locked).
  QCoro::Task<> checkUpdateQuietly(bool refresh);
  // Support chat when the provider has a support address, else the ticket list.
  void openSupport();

 signals:
  void phaseChanged();
  void helloChanged();
  void infoChanged();
  void logoChanged();
  void pageChanged();
  void stackChanged();
  void dialogChanged();
  void statusChanged();
  void nodesChanged();
  void nodesLoadedChanged();
  void accountChanged();
  void accountErrorChanged();
  void busyChanged();
  void ratesChanged();
  void toastChanged();
  void authNoticeChanged();
  // The main window came on screen or left it (no changed() follows).
  void windowShownChanged();
  // Any published change, and explicit announcements.
  void changed();

 private:
  static QString updateShownKey(const UpdateInfo& update);
  struct MemoEntry {
    std::any value;
    qint64 at = 0;
  };
  // The value of an entry whose list the core link refused for its size.
  struct TooLargeList {};
  // One read of a page's list for loadPage: decoded whole, or made smaller
  // by keep on the worker.
  template <class T, class K>
  QCoro::Task<std::optional<K>> readEntry(CachedRead<T> endpoint, bool stored,
                                          std::function<K(T)> keep);

  // Setters of the published fields: assign, then signal.
  void setPhase(const Phase& phase);
  void setHello(const std::optional<Hello>& hello);
  void setInfo(const Info& info);
  void setLogo(const QImage& logo);
  void setPage(Page page);
  void setStack(const QList<SubPage>& stack);
  void setDialogSlot(const std::optional<SubPage>& dialog);
  void setNodesLoaded(bool loaded);
  // setNodes with the too-large state given: the model's own copies of the
  // list held (a choice shown before the core confirms it) keep the state.
  void storeNodes(NodeList nodes, bool tooLarge);
  // The chosen node and the automatic choice's nodes, found once per list.
  void deriveChoice();
  // A node read failed: true when it was refused for its size, which is then
  // stored as a list without nodes, too large (see nodesTooLarge()).
  bool nodeReadTooLarge(const std::exception_ptr& error);
  void setAccount(const std::optional<Account>& account);
  void setAccountError(const std::optional<QString>& error);
  void setBusy(bool busy);
  void setRates(double down, double up);
  void setToast(const std::optional<QString>& toast);

  // The background reads that repeat on a timer, besides the poll's (whose
  // trips keep the same rule, PollTrip.h). Only one of each kind waits on the
  // core at a time within a sign-in: a core that accepts and never answers must not gather a
  // request per tick until the link's workers are all taken and the user's
  // connect waits behind them.
  enum class Read { latencyTick, count };
  // A read's answer or failure; neither when a read of its kind was waiting.
  template <class T>
  using Reading = PollTrip::Reading<T>;
  // Calls the core unless a read of this kind is still waiting. Never throws.
  template <class T>
  QCoro::Task<Reading<T>> readOnce(Read kind, QCoro::Task<T> (CoreClient::*call)() const);
  bool reading(Read kind) const { return reading_[static_cast<size_t>(kind)]; }

  bool current(quint64 generation) const { return generation == generation_; }
  // The end of a sign-in: no poll, no latency watch, and every answer of its
  // requests dropped from now on.
  void stopSignedInWork();
  // Ends the sign-in and shows next; from main it also empties what the
  // signed-in user saw, after the phase has changed.
  void leaveMain(const Phase& next);
  void clearSignedInState();
  // A status read of the poll failed: the rates drop at once, and after
  // 20 s without an answer the core counts as gone (loseCore).
  void statusReadFailed(const std::exception_ptr& error, qint64 askedAt, quint64 generation);
  // The unreachable screen, then start-up again until the core answers.
  void loseCore(const QString& why);
  QCoro::Task<> firstAnswer(Hello hello);
  QCoro::Task<> autoConnectNow();
  QCoro::Task<> accountTask();
  QCoro::Task<> hideToastLater(quint64 toastGeneration);
  void startPolling();
  void updateRates(const std::optional<Traffic>& traffic);
  void refreshUsageWhileWatched();
  // One poll; the first one of a sign-in starts the timer once its status
  // is taken.
  QCoro::Task<> poll(bool full, bool startsPolling);
  // The reads a tick makes.
  PollTrip::Plan pollPlan(bool full, qint64 tick) const;
  // Take a tick's readings as they come: the status and the traffic, then
  // the node list. False when one failed or ended the sign-in (the rest of
  // the tick is skipped). A reading that a later one of its kind has
  // overtaken (takeNewest) counts as not made: the later one stays.
  bool takeFirstReadings(const PollTrip::First& first, quint64 generation, qint64 askedAt);
  bool takeNodeReading(PollTrip::Reading<NodeList> reading, quint64 generation);
  // True when a reading of kind with this sequence number is the newest of
  // its kind so far, which it then becomes.
  bool takeNewest(PollTrip::Shared::Kind kind, quint64 sequence);
  void watchLatency();
  QCoro::Task<> latencyTick();
  QCoro::Task<> connectNow();
  static QCoro::Task<> connectNowFor(QPointer<AppModel> model);
  QCoro::Task<> connectOrDisconnect();
  QCoro::Task<> connectOrDisconnectOp();
  QCoro::Task<> connectOp(QString node, QString mode);
  QCoro::Task<> refreshStatusQuietly(quint64 generation);

  Clock* clock_;

  Phase phase_;
  std::optional<Hello> hello_;
  Info info_;
  QImage logo_;
  Page page_ = Page::connect;
  QList<SubPage> stack_;
  std::any uncoveredFocus_;
  std::optional<SubPage> dialog_;
  double dialogWidth_ = 420;
  bool dialogLocked_ = false;
  CoreStatus status_;
  NodeList nodes_;
  // Derived from nodes_ when it is set.
  QString chosenNode_;
  std::optional<NodeMeta> autoPick_;
  std::optional<NodeMeta> autoNow_;
  bool nodesLoaded_ = false;
  bool nodesTooLarge_ = false;
  // When the poll and the latency watch read a list too large to show again.
  ReadBackoff nodesBackoff_;
  std::optional<Account> account_;
  std::optional<QString> accountError_;
  bool busy_ = false;
  double downRate_ = 0;
  double upRate_ = 0;
  std::optional<QString> toast_;
  std::optional<QString> authNotice_;

  std::unique_ptr<Clock::Repeater> poll_;
  std::unique_ptr<Clock::Repeater> updateTimer_;
  std::unique_ptr<Clock::Repeater> latencyTimer_;
  qint64 tick_ = 0;
  bool windowShown_ = true;
  std::optional<Traffic> lastTraffic_;
  qint64 lastTrafficAt_ = 0;
  bool latencyTested_ = false;
  quint64 toastGeneration_ = 0;
  std::optional<qint64> startedAt_;
  // When the first status read failed since the last one that answered.
  std::optional<qint64> statusFailingSince_;
  bool announceLatency_ = false;
  quint64 generation_ = 0;
  std::bitset<static_cast<size_t>(Read::count)> reading_;
  // Shared with the poll's trips on their workers; a new one for each
  // sign-in.
  std::shared_ptr<PollTrip::Shared> pollShared_ = std::make_shared<PollTrip::Shared>();
  // The sequence number of the newest poll reading taken, by kind: answers
  // of a slow read must not overwrite what a later tick has stored.
  std::array<quint64, static_cast<size_t>(PollTrip::Shared::Kind::count)> takenSequence_{};
  QHash<QString, MemoEntry> memo_;
};

// --- Templates ------------------------------------------------------------------------

template <class T>
requires(!std::is_void_v<T>) QCoro::Task<std::optional<T>> AppModel::call(QCoro::Task<T> op) {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  std::exception_ptr error;
  try {
    T result = co_await std::move(op);
    co_return std::optional<T>(std::move(result));
  } catch (...) {
    error = std::current_exception();
  }
  if (self) showFailure(error, generation);
  co_return std::nullopt;
}

template <class T>
std::optional<T> AppModel::memo(const QString& key) const {
  const auto it = memo_.constFind(key);
  if (it == memo_.constEnd()) return std::nullopt;
  if (const T* value = std::any_cast<T>(&it->value)) return *value;
  return std::nullopt;
}

template <class T, class K>
QCoro::Task<std::optional<K>> AppModel::readEntry(CachedRead<T> endpoint, bool stored,
                                                  std::function<K(T)> keep) {
  if constexpr (std::is_same_v<T, K>) {
    if (!keep) co_return co_await (stored ? core.storedCopy(endpoint) : core.live(endpoint));
  }
  co_return co_await (stored ? core.storedCopy<T, K>(endpoint, keep)
                             : core.live<T, K>(endpoint, keep));
}

template <class T, class K>
QCoro::Task<PageLoad> AppModel::loadPage(
    QString key, CachedRead<T> endpoint, Freshness freshness, bool force,
    std::type_identity_t<std::function<void(const K&)>> present, PageLoadOptions options,
    std::type_identity_t<std::function<K(T)>> keep) {
  PageLoad outcome;
  // Outside main nobody is signed in whose pages could show it.
  if (phase_ != Phase::main) co_return outcome;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  // A refused list is told once: no load of a page's routine reads it again.
  const auto refused = [&] {
    setMemoTooLarge(key);
    if (options.announce) objectWillChange();
    outcome.tooLarge = true;
  };

  if (memoTooLarge(key)) {
    if (options.timed || (!force && freshness.fresh(memoAge(key)))) {
      outcome.tooLarge = true;
      outcome.fresh = true;
      co_return outcome;
    }
  } else if (std::optional<K> entry = memo<K>(key)) {
    if (present) present(*entry);
    if (!force && freshness.fresh(memoAge(key))) {
      outcome.fresh = true;
      co_return outcome;
    }
  } else {
    std::optional<K> stored;
    std::exception_ptr storedError;
    try {
      std::optional<K> answer = co_await readEntry<T, K>(endpoint, true, keep);
      stored = std::move(answer);
    } catch (...) {
      // The stored copy is a nicety: the live request follows.
      storedError = std::current_exception();
    }
    if (!self || !self->current(generation)) co_return outcome;
    if (isListTooLarge(storedError)) {
      refused();
      co_return outcome;
    }
    if (stored) {
      setMemo(key, *stored, kDistantPast);
      if (options.announce) objectWillChange();
      if (present) present(*stored);
      if (!force && freshness.fresh(memoAge(key))) {
        outcome.fresh = true;
        co_return outcome;
      }
    }
  }

  std::exception_ptr error;
  try {
    std::optional<K> answer = co_await readEntry<T, K>(endpoint, false, keep);
    if (!self || !self->current(generation)) co_return outcome;
    if (!answer && options.keepOnNull) {
      outcome.keptOnNull = true;
      co_return outcome;
    }
    K value = answer ? std::move(*answer) : K{};
    if constexpr (Unchanged::Keeps<K>) {
      // The records that did not change keep the storage of those shown.
      if (std::optional<K> before = memo<K>(key)) {
        value = co_await Unchanged::kept(std::move(*before), std::move(value));
        if (!self || !self->current(generation)) co_return outcome;
      }
    }
    setMemo(key, value);
    if (options.announce) objectWillChange();
    if (present) present(value);
    outcome.loaded = true;
    co_return outcome;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || !self->current(generation)) co_return outcome;
  if (isListTooLarge(error)) {
    refused();
  } else if (!options.authIsOrdinary && endSignInOnAuth(error, generation)) {
    outcome.authEnded = true;
  } else {
    outcome.error = Tasks::errorText(error);
  }
  co_return outcome;
}
