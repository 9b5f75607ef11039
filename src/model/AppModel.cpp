#include "model/AppModel.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/LoginItem.h"

#include <QDesktopServices>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#ifndef YARVO_DISPLAY_NAME
#define YARVO_DISPLAY_NAME "Yarvo"
#endif

namespace {

constexpr qint64 kUnreachableAfterMs = 20'000;
constexpr qint64 kRetryMs = 1'000;
constexpr qint64 kPollMs = 1'000;
constexpr qint64 kLatencyWatchMs = 400;
constexpr qint64 kUpdateCheckMs = 3'600'000;
constexpr qint64 kToastMs = 2'600;
constexpr qint64 kAccountStaleMs = 300'000;
constexpr qint64 kUsageRefreshMs = 600'000;
constexpr double kMinRateSeconds = 0.2;
constexpr int kUsageTicks = 30;
// While a latency test runs, the watch reads a node list too large to show
// this often, not at every tick, to learn when the test ends.
constexpr qint64 kTestWatchOverCapMs = 5'000;
// Node lists at least this long are freed on a worker thread.
constexpr qsizetype kFreeAsideFrom = 512;

CoreStatus stoppedStatus() {
  CoreStatus status;
  status.state = QStringLiteral("stopped");
  return status;
}

// The scheme exactly as written: QUrl lower-cases it, and only the exact
// "http" and "https" are ours to open.
bool isWebLink(const QString& text) {
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon <= 0) return false;
  const QStringView scheme = QStringView(text).left(colon);
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<NodeMeta> firstWithTag(const NodeList& list, const std::optional<QString>& tag) {
  if (!tag || !list.nodes) return std::nullopt;
  for (const NodeMeta& node : *list.nodes) {
    if (node.tag == *tag) return node;
  }
  return std::nullopt;
}

// A node known by its tag alone: that of a list too large to look into.
std::optional<NodeMeta> tagOnly(const std::optional<QString>& tag) {
  if (!tag || tag->isEmpty()) return std::nullopt;
  NodeMeta node;
  node.tag = *tag;
  return node;
}

QString joined(const std::optional<QList<QString>>& list, const QString& separator) {
  return list ? QStringList(*list).join(separator) : QString();
}

bool notEmpty(const std::optional<QList<QString>>& list) {
  return list && !list->isEmpty();
}
bool notEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// Published fields notify on every assignment, not only on a change: views
// rely on hearing a repeated value too (a panel that closes when the phase is
// set to the same one again).
template <typename T>
void publish(AppModel& model, T& field, const std::type_identity_t<T>& value,
             void (AppModel::*notify)()) {
  field = value;
  emit(model.*notify)();
  emit model.changed();
}

// The values the poll assigns every second (status, rates, the loaded mark):
// an equal value is no news, and announcing it would wake every view and the
// tray once a second for nothing.
template <typename T>
void publishChange(AppModel& model, T& field, const std::type_identity_t<T>& value,
                   void (AppModel::*notify)()) {
  if (field == value) return;
  publish(model, field, value, notify);
}

}  // namespace

// --- Page ---------------------------------------------------------------------------------

QString rawValue(Page page) {
  switch (page) {
    case Page::connect:
      return QStringLiteral("connect");
    case Page::store:
      return QStringLiteral("store");
    case Page::account:
      return QStringLiteral("account");
    case Page::activity:
      return QStringLiteral("activity");
    case Page::settings:
      return QStringLiteral("settings");
  }
  return {};
}

std::optional<Page> pageFromRaw(const QString& text) {
  for (Page page : allPages()) {
    if (rawValue(page) == text) return page;
  }
  return std::nullopt;
}

const QList<Page>& allPages() {
  static const QList<Page> pages{Page::connect, Page::store, Page::account, Page::activity,
                                 Page::settings};
  return pages;
}

// --- Construction ---------------------------------------------------------------------------

AppModel::AppModel(const QString& tenantID, QObject* parent)
    : AppModel(tenantID, Environment{}, parent) {}

AppModel::AppModel(const QString& tenantID, const Environment& environment, QObject* parent)
    : QObject(parent),
      core(environment.socketPaths ? CoreClient(tenantID, *environment.socketPaths)
                                   : CoreClient(tenantID)),
      defaults(environment.defaults ? *environment.defaults : Defaults::standard()),
      clock_(environment.clock ? environment.clock : &Clock::system()) {
  status_ = stoppedStatus();
  lastTrafficAt_ = now();
}

AppModel::~AppModel() = default;

// --- Published setters ----------------------------------------------------------------------

void AppModel::setPhase(const Phase& phase) {
  publish(*this, phase_, phase, &AppModel::phaseChanged);
}

void AppModel::setHello(const std::optional<Hello>& hello) {
  publish(*this, hello_, hello, &AppModel::helloChanged);
}

void AppModel::setInfo(const Info& info) {
  publish(*this, info_, info, &AppModel::infoChanged);
}

void AppModel::setLogo(const QImage& logo) {
  publish(*this, logo_, logo, &AppModel::logoChanged);
}

void AppModel::setPage(Page page) {
  publish(*this, page_, page, &AppModel::pageChanged);
  setStack({});
}

void AppModel::setStack(const QList<SubPage>& stack) {
  publish(*this, stack_, stack, &AppModel::stackChanged);
}

void AppModel::setDialogSlot(const std::optional<SubPage>& dialog) {
  publish(*this, dialog_, dialog, &AppModel::dialogChanged);
}

void AppModel::setStatus(const CoreStatus& status) {
  publishChange(*this, status_, status, &AppModel::statusChanged);
}

void AppModel::setNodes(NodeList nodes) {
  storeNodes(std::move(nodes), false);
}

void AppModel::storeNodes(NodeList nodes, bool tooLarge) {
  const bool tooLargeChanged = tooLarge != nodesTooLarge_;
  nodesTooLarge_ = tooLarge;
  if (!tooLarge) nodesBackoff_.fitted();
  // An answer equal to the list held keeps the held data: the views and the
  // tray tell an unchanged list by its data at the cost of a pointer compare,
  // not a walk over thousands of nodes at every poll.
  NodeList duplicate;
  if (nodes.nodes && nodes_.nodes && *nodes.nodes == *nodes_.nodes) {
    duplicate.nodes = std::exchange(nodes.nodes, nodes_.nodes);
  }
  if (nodes.latency && nodes_.latency && *nodes.latency == *nodes_.latency) {
    duplicate.latency = std::exchange(nodes.latency, nodes_.latency);
  }
  // The view of a large list lets go of it off the main thread: freeing
  // thousands of nodes on every answer is work the window need not wait for.
  const auto retire = [](NodeList retired, NodeList again) {
    const auto large = [](const NodeList& list) {
      return list.nodes && list.nodes->size() >= kFreeAsideFrom;
    };
    if (!large(retired) && !large(again)) return;
    QThreadPool::globalInstance()->start(
        [retired = std::move(retired), again = std::move(again)] { (void)retired, (void)again; });
  };
  // The same list again (every second poll at rest) is no news.
  if (nodes == nodes_) {
    retire(std::move(nodes), std::move(duplicate));
    if (tooLargeChanged) {
      deriveChoice();
      emit nodesChanged();
      emit changed();
    }
    return;
  }
  NodeList previous = std::exchange(nodes_, std::move(nodes));
  deriveChoice();
  emit nodesChanged();
  emit changed();
  // The views have let go of the previous list by now.
  retire(std::move(previous), std::move(duplicate));
}

void AppModel::deriveChoice() {
  // Views ask for these on every redraw, rows and menu items included: one
  // walk over the list per answer instead of one per question.
  const QString selected = nodes_.selected.value_or(QString());
  if (nodesTooLarge_) {
    // A list too long to read cannot be looked into: the core's word on the
    // choice stands, and a node is known by its tag.
    chosenNode_ = selected;
    autoPick_ = tagOnly(nodes_.auto_pick);
    autoNow_ = tagOnly(nodes_.auto_now);
    return;
  }
  chosenNode_ = firstWithTag(nodes_, selected) ? selected : QString();
  autoPick_ = firstWithTag(nodes_, nodes_.auto_pick);
  autoNow_ = firstWithTag(nodes_, nodes_.auto_now);
}

void AppModel::setNodesLoaded(bool loaded) {
  publishChange(*this, nodesLoaded_, loaded, &AppModel::nodesLoadedChanged);
}

bool AppModel::nodeReadTooLarge(const std::exception_ptr& error) {
  if (!isListTooLarge(error)) return false;
  nodesBackoff_.refused(now());
  // No node of an older list stays on screen as the core's, but the choice
  // does: what connects, what the mode picker shows and what a mode change
  // keeps. The answer's own word on it, else what was known before.
  std::optional<NodeList> known = overCapMembers<NodeList>(error);
  if (!known) {
    known.emplace();
    known->selected = nodes_.selected;
    known->mode = nodes_.mode;
  }
  storeNodes(std::move(*known), true);
  setNodesLoaded(true);
  return true;
}

void AppModel::setAccount(const std::optional<Account>& account) {
  publish(*this, account_, account, &AppModel::accountChanged);
}

void AppModel::setAccountError(const std::optional<QString>& error) {
  publish(*this, accountError_, error, &AppModel::accountErrorChanged);
}

void AppModel::setBusy(bool busy) {
  publish(*this, busy_, busy, &AppModel::busyChanged);
}

void AppModel::setRates(double down, double up) {
  // While the tunnel is down every poll sets 0 and 0 again.
  if (down == downRate_ && up == upRate_) return;
  downRate_ = down;
  upRate_ = up;
  emit ratesChanged();
  emit changed();
}

void AppModel::setToast(const std::optional<QString>& toast) {
  publish(*this, toast_, toast, &AppModel::toastChanged);
}

void AppModel::setAuthNotice(const std::optional<QString>& notice) {
  publish(*this, authNotice_, notice, &AppModel::authNoticeChanged);
}

// --- Navigation, dialog, toast, links ----------------------------------------------------------

void AppModel::navigate(Page page) {
  uncoveredFocus_.reset();
  setPage(page);
  if (page == Page::connect) nodesBackoff_.wake();
  if (page == Page::connect || page == Page::account) refreshAccountIfStale();
}

void AppModel::navigate(Page page, ViewFactory over) {
  uncoveredFocus_.reset();
  // The stack first, quietly: whoever hears of the page finds the sub-page
  // over it already, and builds only that.
  stack_ = {SubPage{QUuid::createUuid(), std::move(over), {}}};
  page_ = page;
  emit pageChanged();
  emit changed();
  setStack(stack_);
  if (page == Page::connect || page == Page::account) refreshAccountIfStale();
}

void AppModel::push(ViewFactory view) {
  uncoveredFocus_.reset();
  QList<SubPage> stack = stack_;
  stack.append(SubPage{QUuid::createUuid(), std::move(view), {}});
  setStack(stack);
}

void AppModel::back() {
  if (stack_.isEmpty()) return;
  QList<SubPage> stack = stack_;
  uncoveredFocus_ = stack.takeLast().coveredFocus;
  setStack(stack);
}

void AppModel::replace(ViewFactory view) {
  uncoveredFocus_.reset();
  QList<SubPage> stack = stack_;
  std::any covered;
  if (!stack.isEmpty()) covered = stack.takeLast().coveredFocus;
  stack.append(SubPage{QUuid::createUuid(), std::move(view), std::move(covered)});
  setStack(stack);
}

void AppModel::noteCoveredFocus(std::any note) {
  if (!stack_.isEmpty()) stack_.last().coveredFocus = std::move(note);
}

QUuid AppModel::showDialog(ViewFactory view, double width, bool locked) {
  if (dialogLocked_ && dialog_) return {};
  dialogWidth_ = width;
  dialogLocked_ = locked;
  const QUuid id = QUuid::createUuid();
  setDialogSlot(SubPage{id, std::move(view)});
  return id;
}

void AppModel::closeDialog(const QUuid& id) {
  if (!dialog_ || dialog_->id != id) return;
  setDialogSlot(std::nullopt);
  dialogLocked_ = false;
}

void AppModel::dismissDialog() {
  clearDialog();
}

void AppModel::clearDialog() {
  if (dialogLocked_ || !dialog_) return;
  setDialogSlot(std::nullopt);
  dialogLocked_ = false;
}

void AppModel::show(const QString& text) {
  setToast(text);
  // A newer toast makes the pending hide of the older one a no-op.
  const quint64 generation = ++toastGeneration_;
  Tasks::spawn(hideToastLater(generation));
}

QCoro::Task<> AppModel::hideToastLater(quint64 toastGeneration) {
  QPointer<AppModel> self(this);
  co_await clock_->sleep(kToastMs);
  if (!self || toastGeneration_ != toastGeneration) co_return;
  setToast(std::nullopt);
}

void AppModel::open(const std::optional<QString>& link) {
  if (!link) return;
  const QUrl url(*link, QUrl::StrictMode);
  if (!url.isValid() || url.isEmpty() || !isWebLink(*link)) return;
  const bool opened = openExternally ? openExternally(url) : QDesktopServices::openUrl(url);
  // Without a word the user would wait for a page that never comes (a
  // payment, the provider's site).
  if (!opened) show(L::translate(QStringLiteral("无法打开浏览器，请检查系统的默认浏览器设置")));
}

QCoro::Task<bool> AppModel::call(QCoro::Task<> op) {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  std::exception_ptr error;
  try {
    co_await std::move(op);
    co_return true;
  } catch (...) {
    error = std::current_exception();
  }
  if (self) showFailure(error, generation);
  co_return false;
}

void AppModel::showFailure(const std::exception_ptr& error, quint64 generation) {
  if (!endSignInOnAuth(error, generation)) show(Tasks::errorText(error));
}

bool AppModel::endSignInOnAuth(const std::exception_ptr& error, quint64 generation) {
  if (!Tasks::isAuthError(error)) return false;
  if (current(generation)) showAuth();
  return true;
}

// --- Sign-in -----------------------------------------------------------------------------------

void AppModel::clearSignedInState() {
  setAccount(std::nullopt);
  memo_.clear();
  setStack({});
  setDialogSlot(std::nullopt);
  dialogLocked_ = false;
  setNodes(NodeList{});
  setNodesLoaded(false);
  setStatus(stoppedStatus());
  latencyTested_ = false;
}

void AppModel::stopSignedInWork() {
  poll_.reset();
  // Answers to requests of the ending sign-in are dropped from now on, and
  // the latency watch would only write the old user's nodes back.
  ++generation_;
  // Its reads that still wait keep their kinds' claims to themselves: the
  // next sign-in's reads go out at once, not after a read that hangs.
  pollShared_ = std::make_shared<PollTrip::Shared>();
  takenSequence_ = {};
  reading_.reset();
  latencyTimer_.reset();
  announceLatency_ = false;
  statusFailingSince_.reset();
}

void AppModel::leaveMain(const Phase& next) {
  stopSignedInWork();
  const bool signedIn = phase_ == Phase::main;
  // The phase goes first: while it is still main, emptying the stack and the
  // dialog would make the main view build (and load) the page underneath.
  setPhase(next);
  if (signedIn) clearSignedInState();
}

void AppModel::showAuth() {
  if (phase_ == Phase::main) {
    setAuthNotice(
        L::translate(QStringLiteral("登录已失效，请重新登录。可能在其他设备上修改了密码。")));
  }
  leaveMain(Phase{Phase::auth});
}

QCoro::Task<> AppModel::logout() {
  QPointer<AppModel> self(this);
  try {
    co_await core.logout();
  } catch (...) {
    // Signing out locally goes on whatever the core says.
  }
  if (!self) co_return;
  // A sign-out by the user shows the sign-in screen without the notice that
  // the sign-in expired.
  setAuthNotice(std::nullopt);
  leaveMain(Phase{Phase::auth});
}

QCoro::Task<> AppModel::showMain() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  setPhase(Phase{Phase::main});
  setPage(Page::connect);
  loadAccount();
  // The timer starts once the first status is in: the window shows the
  // tunnel's state at once, whatever the node list takes.
  co_await poll(true, true);
  // A sign-in that ended during the first poll has stopped its timer, and
  // its latency test is not the next one's.
  if (!self || !current(generation)) co_return;
  if (latencyTested_) co_return;
  latencyTested_ = true;
  try {
    co_await core.testLatency();
  } catch (...) {
    // The watch starts anyway.
  }
  if (!self || !current(generation)) co_return;
  watchLatency();
}

// --- Account -----------------------------------------------------------------------------------

void AppModel::loadAccount() {
  accountAt = now();
  Tasks::spawn(accountTask());
}

QCoro::Task<> AppModel::accountTask() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  if (!account_) {
    std::optional<Account> stored;
    try {
      stored = co_await core.storedAccount();
    } catch (...) {
      // The live request follows.
    }
    if (!self || !current(generation)) co_return;
    if (stored && !account_) setAccount(stored);
  }
  std::exception_ptr error;
  try {
    Account answer = co_await core.account();
    if (!self || !current(generation)) co_return;
    setAccount(answer);
    setAccountError(std::nullopt);
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || !current(generation)) co_return;
  if (!endSignInOnAuth(error, generation)) setAccountError(Tasks::errorText(error));
}

void AppModel::refreshAccountIfStale() {
  if (phase_ != Phase::main) return;
  if (now() - accountAt < kAccountStaleMs) return;
  loadAccount();
}

QCoro::Task<std::optional<QString>> AppModel::reloadAccount() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  accountAt = now();
  std::exception_ptr error;
  try {
    Account answer = co_await core.account();
    if (self && current(generation)) {
      setAccount(answer);
      setAccountError(std::nullopt);
    }
    co_return std::nullopt;
  } catch (...) {
    error = std::current_exception();
  }
  const QString text = Tasks::errorText(error);
  if (!self || !current(generation)) co_return text;
  if (!endSignInOnAuth(error, generation)) setAccountError(text);
  co_return text;
}

QString AppModel::accountState() const {
  if (account_ && account_->state) return *account_->state;
  return QStringLiteral("ok");
}

// --- Page cache --------------------------------------------------------------------------------

void AppModel::setMemo(const QString& key, std::any value, std::optional<qint64> at) {
  memo_.insert(key, MemoEntry{std::move(value), at.value_or(now())});
}

double AppModel::memoAge(const QString& key) const {
  const auto it = memo_.constFind(key);
  if (it == memo_.constEnd()) return std::numeric_limits<double>::infinity();
  return static_cast<double>(now() - it->at) / 1000.0;
}

void AppModel::markStale(const QStringList& keys) {
  for (const QString& key : keys) {
    const auto it = memo_.find(key);
    if (it != memo_.end()) it->at = kDistantPast;
  }
  emit changed();
}

bool AppModel::memoTooLarge(const QString& key) const {
  const auto it = memo_.constFind(key);
  return it != memo_.constEnd() && std::any_cast<TooLargeList>(&it->value) != nullptr;
}

void AppModel::setMemoTooLarge(const QString& key) {
  // The list shown before goes too, and it can be thousands of records.
  const auto it = memo_.find(key);
  if (it != memo_.end()) releaseOffMain(std::exchange(it->value, std::any()));
  setMemo(key, TooLargeList{});
}

void AppModel::forget(const QStringList& keys) {
  for (const QString& key : keys) memo_.remove(key);
}

// --- Start-up ----------------------------------------------------------------------------------

QCoro::Task<> AppModel::start() {
  QPointer<AppModel> self(this);
  // A loop rather than a retry that calls itself: a core that stays down for
  // hours must not pile up one suspended frame per second.
  for (;;) {
    std::optional<Hello> hello;
    std::exception_ptr error;
    try {
      hello = co_await core.hello();
    } catch (...) {
      error = std::current_exception();
    }
    if (!self) co_return;
    if (hello) {
      co_await firstAnswer(*hello);
      co_return;
    }
    if (!startedAt_) startedAt_ = now();
    if (now() - *startedAt_ >= kUnreachableAfterMs) {
      setPhase(Phase::unreachableWith(Tasks::errorText(error)));
    }
    co_await clock_->sleep(kRetryMs);
    if (!self) co_return;
    if (phase_ == Phase::auth || phase_ == Phase::main) co_return;
  }
}

QCoro::Task<> AppModel::firstAnswer(Hello hello) {
  QPointer<AppModel> self(this);
  startedAt_.reset();
  setHello(hello);

  try {
    Info info = co_await core.info();
    if (!self) co_return;
    setInfo(info);
    Theme::setBrand(Theme::parse(info.brand_color));
  } catch (...) {
    // The provider's info keeps its defaults.
  }
  if (!self) co_return;

  const std::optional<QByteArray> logoBytes = co_await core.logo();
  if (!self) co_return;
  if (logoBytes) setLogo(QImage::fromData(*logoBytes));

  if (notEmpty(hello.cleared_proxy)) {
    show(L::format(
        QStringLiteral("检测到失效的系统代理 %s（没有程序在使用），已自动关闭，避免无法上网"),
        *hello.cleared_proxy));
  }

  if (hello.logged_in.value_or(false)) {
    co_await showMain();
    if (!self) co_return;
    if (defaults.boolValue(QString::fromLatin1(Defaults::kAutoConnect)) ||
        LoginItem::launchedAtLogin()) {
      co_await autoConnectNow();
      if (!self) co_return;
    }
  } else {
    setPhase(Phase{Phase::auth});
  }

  Tasks::spawn(checkUpdateQuietly(true));
  if (!updateTimer_) {
    updateTimer_ =
        clock_->repeat(kUpdateCheckMs, [this] { Tasks::spawn(checkUpdateQuietly(false)); });
  }
}

QCoro::Task<> AppModel::autoConnectNow() {
  if (connected()) co_return;
  if (!hasNodes()) co_return;
  if (busy_) co_return;
  co_await connectOrDisconnect();
}

QString AppModel::appName() const {
  if (hello_ && hello_->app_name) return *hello_->app_name;
  const QString bundleName = QStringLiteral(YARVO_DISPLAY_NAME);
  if (!bundleName.isEmpty()) return bundleName;
  return QStringLiteral("Yarvo");
}

// --- Polling -----------------------------------------------------------------------------------

void AppModel::startPolling() {
  poll_ = clock_->repeat(kPollMs, [this] { Tasks::spawn(pollOnce(false)); });
}

template <class T>
QCoro::Task<AppModel::Reading<T>> AppModel::readOnce(Read kind,
                                                     QCoro::Task<T> (CoreClient::*call)() const) {
  const auto bit = static_cast<size_t>(kind);
  Reading<T> reading;
  if (reading_[bit]) co_return reading;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  reading_[bit] = true;
  try {
    reading.answer = co_await (core.*call)();
  } catch (...) {
    reading.failure = std::current_exception();
  }
  // The end of its sign-in freed the claim already.
  if (self && current(generation)) reading_[bit] = false;
  co_return reading;
}

QCoro::Task<> AppModel::pollOnce(bool full) {
  co_await poll(full, false);
}

QCoro::Task<> AppModel::poll(bool full, bool startsPolling) {
  if (phase_ != Phase::main) co_return;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  const qint64 tick = ++tick_;
  // A read of a kind that is still waiting on the core is skipped: this tick
  // goes on with what is stored, and the waiting read stores its answer when
  // it comes. A failed read ends the tick.
  const qint64 askedAt = now();
  PollTrip::Trip trip(core, pollPlan(full, tick), pollShared_);
  const PollTrip::First first = co_await trip.first();
  if (!self || !current(generation)) co_return;
  const bool goesOn = takeFirstReadings(first, generation, askedAt);
  if (startsPolling && current(generation)) startPolling();
  if (!goesOn) co_return;
  if (first.nodesFollow()) {
    PollTrip::Reading<NodeList> nodes = co_await trip.nodes();
    if (!self || !current(generation) || !takeNodeReading(std::move(nodes), generation)) {
      co_return;
    }
  }
  if (nodes_.testing == true) watchLatency();
  if (tick % kUsageTicks == 0) refreshUsageWhileWatched();
}

PollTrip::Plan AppModel::pollPlan(bool full, qint64 tick) const {
  PollTrip::Plan plan;
  plan.status = !busy_;
  plan.runningBefore = connected();
  // A list too large for the link costs the core and the client the whole
  // reply on every read: it is read again on the back-off.
  plan.nodes = (full || tick % 2 == 0) && nodesBackoff_.due(now());
  return plan;
}

bool AppModel::takeNewest(PollTrip::Shared::Kind kind, quint64 sequence) {
  quint64& taken = takenSequence_[static_cast<size_t>(kind)];
  if (sequence <= taken) return false;
  taken = sequence;
  return true;
}

bool AppModel::takeFirstReadings(const PollTrip::First& first, quint64 generation, qint64 askedAt) {
  using Kind = PollTrip::Shared::Kind;
  const PollTrip::Reading<CoreStatus>& status = first.status;
  if (status.made() && takeNewest(Kind::status, status.sequence)) {
    if (status.failure) {
      statusReadFailed(status.failure, askedAt, generation);
      return false;
    }
    statusFailingSince_.reset();
    setStatus(*status.answer);
  }
  if (status_.logged_in == false) {
    showAuth();
    return false;
  }
  const PollTrip::Reading<Traffic>& traffic = first.traffic;
  const bool trafficIsNews = traffic.made() && takeNewest(Kind::traffic, traffic.sequence);
  if (!connected()) {
    updateRates(std::nullopt);
  } else if (trafficIsNews && traffic.failure) {
    // Rates of a core that no longer answers would claim a live tunnel.
    updateRates(std::nullopt);
    endSignInOnAuth(traffic.failure, generation);
    return false;
  } else if (trafficIsNews) {
    updateRates(traffic.answer);
  }
  return true;
}

bool AppModel::takeNodeReading(PollTrip::Reading<NodeList> reading, quint64 generation) {
  if (!takeNewest(PollTrip::Shared::Kind::nodes, reading.sequence)) {
    // A later list is on screen; this one may be long.
    if (reading.answer) releaseOffMain(std::move(*reading.answer));
    return true;
  }
  if (reading.failure) {
    // The tick goes on with the empty list it leaves.
    if (nodeReadTooLarge(reading.failure)) return true;
    endSignInOnAuth(reading.failure, generation);
    return false;
  }
  setNodes(std::move(*reading.answer));
  setNodesLoaded(true);
  return true;
}

void AppModel::setWindowShown(bool shown) {
  if (shown == windowShown_) return;
  windowShown_ = shown;
  if (shown) nodesBackoff_.wake();
  emit windowShownChanged();
}

void AppModel::statusReadFailed(const std::exception_ptr& error, qint64 askedAt,
                                quint64 generation) {
  updateRates(std::nullopt);
  if (endSignInOnAuth(error, generation)) return;
  // Counted from the first failed read since the last answer: a core that
  // hangs counts from when the read began, not from its time-out.
  if (!statusFailingSince_) statusFailingSince_ = askedAt;
  if (now() - *statusFailingSince_ >= kUnreachableAfterMs) loseCore(Tasks::errorText(error));
}

void AppModel::loseCore(const QString& why) {
  const qint64 failingSince = statusFailingSince_.value_or(now());
  // The window stops claiming a tunnel it cannot see, and the sign-in starts
  // over once the core answers again, as at launch: whoever the core then
  // knows, and whatever state it kept, comes from its answers.
  leaveMain(Phase::unreachableWith(why));
  startedAt_ = failingSince;
  Tasks::spawn(start());
}

void AppModel::updateRates(const std::optional<Traffic>& traffic) {
  const qint64 nowMs = now();
  if (!traffic || !lastTraffic_ || traffic->down < lastTraffic_->down ||
      traffic->up < lastTraffic_->up) {
    setRates(0, 0);
  } else {
    const double elapsed =
        std::max(kMinRateSeconds, static_cast<double>(nowMs - lastTrafficAt_) / 1000.0);
    setRates(static_cast<double>(traffic->down - lastTraffic_->down) / elapsed,
             static_cast<double>(traffic->up - lastTraffic_->up) / elapsed);
  }
  lastTraffic_ = traffic;
  lastTrafficAt_ = nowMs;
}

void AppModel::refreshUsageWhileWatched() {
  if (!windowVisible || !connected() || page_ != Page::connect || !stack_.isEmpty()) return;
  if (now() - accountAt < kUsageRefreshMs) return;
  loadAccount();
}

QCoro::Task<> AppModel::updateNodes() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  NodeList updating = nodes_;
  updating.updating = true;
  // Until the update answers, the ticks leave a list too large alone.
  storeNodes(updating, nodesTooLarge_);
  std::exception_ptr error;
  try {
    NodeList answer = co_await core.updateNodes();
    if (!self || !current(generation)) co_return;
    setNodes(answer);
    show(L::translate(QStringLiteral("节点已更新")));
    loadAccount();
    watchLatency();
    co_return;
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || !current(generation)) co_return;
  if (endSignInOnAuth(error, generation)) co_return;
  // The update went through, but its list is too large to take: the node
  // area says so, and reading the same list again would only fail the same.
  if (nodeReadTooLarge(error)) {
    show(L::translate(QStringLiteral("节点已更新")));
    loadAccount();
    watchLatency();
    co_return;
  }
  show(Tasks::errorText(error));
  try {
    NodeList answer = co_await core.nodes();
    if (self && current(generation)) setNodes(answer);
  } catch (...) {
    // The next poll reads the list again.
    if (self && current(generation)) nodeReadTooLarge(std::current_exception());
  }
}

QCoro::Task<> AppModel::testLatency() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  announceLatency_ = true;
  // Held until the next toast: no hide is pending for it.
  ++toastGeneration_;
  setToast(L::translate(QStringLiteral("正在测试延迟…")));
  try {
    co_await core.testLatency();
  } catch (...) {
  }
  if (!self) co_return;
  try {
    NodeList answer = co_await core.nodes();
    if (self && current(generation)) setNodes(answer);
  } catch (...) {
    if (self && current(generation)) nodeReadTooLarge(std::current_exception());
  }
  if (!self || !current(generation)) co_return;
  watchLatency();
}

void AppModel::watchLatency() {
  if (latencyTimer_) return;
  latencyTimer_ = clock_->repeat(kLatencyWatchMs, [this] { Tasks::spawn(latencyTick()); });
}

QCoro::Task<> AppModel::latencyTick() {
  // The tick still waiting decides when its answer comes.
  if (reading(Read::latencyTick)) co_return;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  // A failed read decides on the list we have. A list too large to show
  // costs the whole reply on each read: it is read every few seconds only,
  // and between those reads the watch decides on what the last one said
  // besides the list.
  if (!nodesTooLarge_ || nodesBackoff_.due(now(), kTestWatchOverCapMs)) {
    const Reading<NodeList> reading =
        co_await readOnce<NodeList>(Read::latencyTick, &CoreClient::nodes);
    if (!self || !current(generation)) co_return;
    if (reading.answer) setNodes(*reading.answer);
    if (reading.failure) nodeReadTooLarge(reading.failure);
  }
  const bool testing = nodes_.testing == true;
  if (announceLatency_ && !testing) {
    announceLatency_ = false;
    show(L::translate(QStringLiteral("延迟测试完成")));
  }
  if (!testing) latencyTimer_.reset();
}

bool AppModel::connected() const {
  return PollTrip::running(status_);
}

bool AppModel::hasNodes() const {
  return nodesTooLarge_ || (nodes_.nodes && !nodes_.nodes->isEmpty());
}

QString AppModel::mode() const {
  return nodes_.mode == QStringLiteral("global") ? QStringLiteral("global")
                                                 : QStringLiteral("rule");
}

QString AppModel::chosenNode() const { return chosenNode_; }

std::optional<NodeMeta> AppModel::autoPick() const { return autoPick_; }

std::optional<NodeMeta> AppModel::autoShown() const {
  if (!connected() || !chosenNode_.isEmpty()) return std::nullopt;
  if (autoPick_) return autoPick_;
  return autoNow_;
}

std::optional<NodeMeta> AppModel::nodeMeta(const QString& tag) const {
  return firstWithTag(nodes_, tag);
}

// --- Connection control ------------------------------------------------------------------------

QCoro::Task<> AppModel::toggleConnect() {
  if (busy_) co_return;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  if (!connected()) {
    std::optional<Conflicts> conflicts;
    try {
      conflicts = co_await core.conflicts();
    } catch (...) {
      // Counts as nothing reported.
    }
    if (!self || !current(generation)) co_return;
    if (conflicts && conflicts->any()) {
      if (features.onNeedWindow) features.onNeedWindow();
      if (!features.makeConfirmDialog) co_return;
      ConfirmRequest request;
      request.title = L::translate(QStringLiteral("检测到其他代理软件"));
      request.message = conflictText(*conflicts);
      request.confirmLabel = L::translate(QStringLiteral("仍然连接"));
      request.action = [weak = QPointer<AppModel>(this)] { return connectNowFor(weak); };
      showDialog(features.makeConfirmDialog(request), 460, false);
      co_return;
    }
  }
  if (busy_) co_return;
  co_await connectOrDisconnect();
}

QString AppModel::conflictText(const Conflicts& conflicts) {
  QStringList paragraphs;
  // The joiners are the language's own: English lists ", " and closes and
  // reopens its quotes between two names.
  const QString listJoiner = L::translate("、");
  const QString programs = joined(conflicts.apps, listJoiner);
  if (notEmpty(conflicts.vpn)) {
    const char* paragraph = L::byPlatform(
        L::key("系统设置中的 VPN「%s」已连接。两个 VPN "
               "同时开启会互相抢占网络，可能无法上网，建议先断开它。"),
        L::key("网络设置中的 VPN「%s」已连接。两个 VPN "
               "同时开启会互相抢占网络，可能无法上网，建议先断开它。"));
    paragraphs << L::format(QString::fromUtf8(paragraph),
                            joined(conflicts.vpn, L::translate("」「")));
  }
  if (notEmpty(conflicts.tun)) {
    paragraphs << L::format(
        QStringLiteral("检测到其他虚拟网卡：%"
                       "s。它可能接管全部流量，导致无法连接或速度异常，建议先在对应软件中关闭。"),
        programs.isEmpty() ? joined(conflicts.tun, listJoiner) : programs);
  }
  if (notEmpty(conflicts.proxy)) {
    paragraphs << L::format(
        QStringLiteral("其他程序正在使用系统代理（%s）。连接后由本软件接管，断开后自动还给它。"),
        *conflicts.proxy);
    paragraphs << L::translate(
        QStringLiteral("如果其他软件开着「系统代理」自动设置，可能会把设置改回去，请在那边关闭。"));
  }
  return paragraphs.join(QStringLiteral("\n\n"));
}

QCoro::Task<> AppModel::connectNowFor(QPointer<AppModel> model) {
  if (!model) co_return;
  co_await model->connectNow();
}

QCoro::Task<> AppModel::connectNow() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  setBusy(true);
  CoreStatus answer;
  try {
    answer = co_await core.connect(nodes_.selected.value_or(QString()), mode());
  } catch (...) {
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  if (current(generation)) setStatus(answer);
  setBusy(false);
}

QCoro::Task<> AppModel::connectOrDisconnect() {
  co_await runBusy([this] { return connectOrDisconnectOp(); });
}

QCoro::Task<> AppModel::connectOrDisconnectOp() {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  CoreStatus answer;
  if (connected()) {
    answer = co_await core.disconnect();
  } else {
    answer = co_await core.connect(nodes_.selected.value_or(QString()), mode());
  }
  if (self && current(generation)) setStatus(answer);
}

QCoro::Task<> AppModel::connectOp(QString node, QString mode) {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  CoreStatus answer = co_await core.connect(node, mode);
  if (self && current(generation)) setStatus(answer);
}

QCoro::Task<> AppModel::runBusy(std::function<QCoro::Task<>()> operation) {
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  setBusy(true);
  std::exception_ptr error;
  try {
    co_await operation();
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  if (error && !endSignInOnAuth(error, generation)) {
    show(Tasks::errorText(error));
    co_await refreshStatusQuietly(generation);
    if (!self) co_return;
  }
  setBusy(false);
}

QCoro::Task<> AppModel::refreshStatusQuietly(quint64 generation) {
  QPointer<AppModel> self(this);
  try {
    CoreStatus answer = co_await core.status();
    if (self && current(generation)) setStatus(answer);
  } catch (...) {
    // The next poll reads it again.
  }
}

QCoro::Task<> AppModel::applyChoice(QString node, QString mode) {
  if (busy_) co_return;
  QPointer<AppModel> self(this);
  const quint64 generation = generation_;
  const bool wasConnected = connected();
  const bool sameMode = wasConnected && mode == this->mode();

  NodeList chosen = nodes_;
  chosen.selected = node;
  chosen.mode = mode;
  storeNodes(chosen, nodesTooLarge_);

  if (wasConnected) {
    if (sameMode) {
      bool switched = false;
      std::exception_ptr error;
      try {
        switched = co_await core.selectNode(node);
      } catch (...) {
        error = std::current_exception();
      }
      if (!self || !current(generation)) co_return;
      if (endSignInOnAuth(error, generation)) co_return;
      if (switched) co_return;
    }
    co_await runBusy([this, node, mode] { return connectOp(node, mode); });
    co_return;
  }

  try {
    NodeList answer = co_await core.setPrefs(node, mode);
    if (self && current(generation)) setNodes(answer);
  } catch (...) {
    // The choice stays on screen until the next node read.
    if (self && current(generation)) nodeReadTooLarge(std::current_exception());
  }
}

QCoro::Task<> AppModel::reconnectIfConnected() {
  if (!connected() || busy_) co_return;
  co_await runBusy([this] { return connectOp(nodes_.selected.value_or(QString()), mode()); });
}

// --- Updates and support -------------------------------------------------------------------------

QCoro::Task<> AppModel::checkUpdateQuietly(bool refresh) {
  if (phase_ != Phase::auth && phase_ != Phase::main) co_return;
  QPointer<AppModel> self(this);
  std::optional<UpdateInfo> update;
  try {
    update = co_await core.update(refresh);
  } catch (...) {
    co_return;
  }
  if (!self || !update || update->available != true) co_return;
  const bool forced = update->force == true;
  if (!forced && memo<bool>(updateShownKey(*update)) == true) co_return;
  setMemo(updateShownKey(*update), true);
  if ((!dialog_ || forced) && features.makeUpdateDialog) {
    showDialog(features.makeUpdateDialog(*update), 460, forced);
  }
}

// Marks a version by its code, else by its name, so that two versions without
// a code don't share one mark.
QString AppModel::updateShownKey(const UpdateInfo& update) {
  if (update.version_code)
    return QStringLiteral("updateShown-") + QString::number(*update.version_code);
  return QStringLiteral("updateShown-name-") + update.version_name.value_or(QString());
}

void AppModel::openSupport() {
  const std::optional<QString>& address = info_.support_url;
  if (!address || address->isEmpty()) {
    if (features.ticketListView) push(features.ticketListView);
    return;
  }
  if (features.raiseSupportChat && features.raiseSupportChat()) return;
  const QUrl url(*address, QUrl::StrictMode);
  if (url.isValid() && !url.isEmpty() && isWebLink(*address)) {
    if (features.openSupportChat) features.openSupportChat(*address);
    return;
  }
  open(*address);
}
