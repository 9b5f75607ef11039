/*
 * Plays the service behind the client from memory: one demo account plus whoever registers, with
 * nodes, orders, tickets, updates and logs. A request enters through handle, which takes the
 * mutex, brings time-driven state up to the clock, parses the request and dispatches on method and
 * path to a member function. Handlers therefore run with the lock held and must not take it again.
 * No timer or thread moves the state; tests, payments and support answers progress when the next
 * request arrives, and downloads are worked out when read. Delays are recorded in the reply, not
 * waited out. Money is in cents.
 */
#include "SampleCore.h"

#include "SampleLongTexts.h"

#include "SampleData.h"
#include "SampleLists.h"
#include "SampleNetwork.h"

#include <QDate>
#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::json;

constexpr qint64 kGiB = 1024LL * 1024 * 1024;
// In seconds, to match the record fields such as expired_at and created_at. Clock values and the
// k...Ms delays are in milliseconds, so the two must not be mixed without the factor of 1000.
constexpr qint64 kDay = 24 * 3600;
constexpr qint64 kUpdateSize = 48234496;  // 46 MiB
// Floor for the log cap. The constructor raises the cap when more generated lines are asked for,
// so that they are not trimmed away at once.
constexpr std::size_t kMinLogLines = 2000;
constexpr const char* kCurrentVersion = "2.1.0";
constexpr qint64 kCurrentCode = 210;
constexpr const char* kNewVersion = "2.2.0";
constexpr qint64 kNewCode = 220;
constexpr const char* kSiteUrl = "https://example.com";

// Body readers: a missing key or another type reads as empty.
std::string text(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number written with a fraction, such as 100.0, is held as a float and reads as absent. Callers
// choose the fallback: deposit takes 0 and so refuses the amount, the ticket lookups take -1.
std::optional<qint64> integer(const Json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// Absent and false stay apart, because the callers differ in their default: connect turns tun on
// when it is not given, while the verbose and keep-connected settings stay as they are.
std::optional<bool> flag(const Json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::string lower(std::string value) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // the bytes of UTF-8 text would be where char is signed.
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value;
}

std::string trimmed(const std::string& value) {
  return QString::fromStdString(value).trimmed().toStdString();
}

std::string upper(const std::string& value) {
  return QString::fromStdString(value).toUpper().toStdString();
}

bool plausibleEmail(const std::string& email) {
  const auto at = email.find('@');
  return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos &&
         email.back() != '.';
}

// Cents to yuan with two decimals: 1250 gives "¥12.50". QString::number writes a decimal point
// whatever the user's locale.
std::string yuan(qint64 cents) {
  return "¥" + QString::number(static_cast<double>(cents) / 100.0, 'f', 2).toStdString();
}

// Pads to two digits, 7 becoming "07". Larger values would come out wider, so the callers reduce
// the order counter modulo 100 first.
std::string twoDigits(qint64 value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')).toStdString();
}

// The sample account's plan content, in the panel's HTML subset.
std::string planContent(const std::string& name, qint64 totalBytes) {
  return "<p><b>" + name + "</b> · 每月 " + std::to_string(totalBytes / kGiB) +
         " GB</p><ul><li>全部节点不限速</li><li>每月 1 日重置流量</li></ul>";
}

// A plan name of about `length` characters: a bold word, then words.
std::string longPlanName(int length) {
  QString name = QStringLiteral("<b>超长套餐</b> ");
  while (name.size() < length) name += QStringLiteral("非常长的套餐名称 very long plan name ");
  // The loop overshoots and the cut makes the length exact. Length counts UTF-16 units of the
  // whole string, the bold tags included.
  name.truncate(length);
  return name.toStdString();
}

}  // namespace

// startedAt_ is filled by calling clock_, and members are initialised in the order the class
// declares them, so clock_ has to be declared ahead of startedAt_. Without a clock from the caller
// the system time is used; a test can pass its own to move time by hand.
SampleCore::SampleCore(SampleOptions options, Clock clock)
    : options_(std::move(options)),
      clock_(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); }),
      startedAt_(clock_()) {
  const qint64 nowS = startedAt_ / 1000;
  // Passed on before the body first reads SampleData::nodes(), for the count in the log line near
  // its end.
  SampleData::setGeneratedNodes(options_.generatedNodes);
  UserAccount demo;
  demo.password = kDemoPassword;
  demo.planState = options_.planState.toStdString();
  demo.balance = 1250;
  demo.commission = 380;
  // No invitation code until the user generates one.
  if (demo.planState != "none") {
    demo.planId = 2;
    demo.planName = SampleData::planName(2);
    if (options_.planNameLength > 0) demo.planName = longPlanName(options_.planNameLength);
    demo.total = SampleData::planTrafficGb(2) * kGiB;
    // An expired plan ended three days ago; any other state still has 23 days to run. The state
    // string and the date are kept apart, and connect goes by the string.
    demo.expiresAt = demo.planState == "expired" ? nowS - 3 * kDay : nowS + 23 * kDay;
    demo.usedBase = demo.planState == "exhausted" ? demo.total : 40157286400;  // 37.4 GB
    // A percentage of 0 or more replaces the usage chosen above, even that of an exhausted plan;
    // values over 100 count as 100. A negative one leaves it alone.
    if (options_.usedPercent >= 0)
      demo.usedBase = demo.total / 100 * std::min(options_.usedPercent, 100);
  }
  users_[kDemoEmail] = demo;
  // email_ is the whole of the session: empty means signed out, otherwise it is the key of the
  // account in users_.
  if (options_.signedIn) email_ = kDemoEmail;

  hasNodes_ = options_.nodes;
  nodesUpdatedAt_ = nowS - 3 * 3600;
  since_ = nowS;
  advancedAt_ = startedAt_;
  advanced_ = SampleData::initialAdvanced();
  // The order matters. addLongLists looks up the open ticket made by seedTickets to lengthen its
  // conversation, and appends to the custom rules inside advanced_, which must already hold its
  // initial value.
  seedTickets(nowS);
  addLongLists(nowS);
  advanced_["chains"] = SampleNetwork::chains();
  advanced_["chain_enabled"] = true;
  // Set before the first call of log, which trims against it. A negative option is raised to 0
  // before the cast, as it would otherwise turn into a huge unsigned number. Asking for 5000 lines
  // gives a cap of 5000, for 10 lines a cap of 2000.
  maxLogLines_ = std::max<std::size_t>(kMinLogLines, static_cast<std::size_t>(std::max(0, options_.logLines)));
  for (int i = 0; i < options_.logLines; ++i) {
    const auto [level, text] = SampleNetwork::activityLine(i);
    // Stamps the lines one second apart, ending just before the start: of three lines the first is
    // 3 s old and the last 1 s. They go in directly because log would stamp them with the present
    // time.
    logLines_.push_back({{"level", level}, {"text", text}, {"source", "core"},
                         {"at", startedAt_ - (options_.logLines - i) * 1000}});
  }
  if (options_.longTexts) logLines_.push_back(SampleLongTexts::logLine(startedAt_ - 1));
  log(4, "核心已启动（示例数据）");
  log(4, "已加载 " + std::to_string(hasNodes_ ? SampleData::nodes().size() : 0) + " 个节点");
  if (!options_.clearedProxy.isEmpty()) {
    log(3, "已关闭失效的系统代理 " + options_.clearedProxy.toStdString());
  }
}

// May be asked from outside a request, so it takes the mutex under which handle lets quit set the
// flag.
bool SampleCore::quitRequested() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

// Milliseconds since the epoch from the clock given to the constructor. Time read through here
// lets a virtual clock drive the state as well as a real one.
qint64 SampleCore::now() const {
  return clock_();
}

// --- Requests ----------------------------------------------------------------

SampleCore::Request SampleCore::parseRequest(const QString& method, const QString& target,
                                             const QByteArray& body, bool* badBody) {
  // Cuts the target at the first '?', the query at each '&' and a pair at its first '=', so
  // "a=b=c" gives the key a with the value "b=c". A key without '=' gets an empty value, and a
  // repeated key keeps the last one.
  Request request;
  request.method = method.toStdString();
  const qsizetype mark = target.indexOf(u'?');
  request.path = (mark < 0 ? target : target.left(mark)).toStdString();
  if (mark >= 0) {
    for (const QString& pair : target.mid(mark + 1).split(u'&', Qt::SkipEmptyParts)) {
      const qsizetype equals = pair.indexOf(u'=');
      const QString key = equals < 0 ? pair : pair.left(equals);
      const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
      // Decoding comes after the split, so an encoded '&' or '=' stays part of its value. A '+' is
      // not turned into a space.
      request.query[QUrl::fromPercentEncoding(key.toUtf8()).toStdString()] =
          QUrl::fromPercentEncoding(value.toUtf8()).toStdString();
    }
  }
  // The body handed on is an object even when none was sent or it was malformed, so the readers
  // can look up keys without checking its type.
  request.body = Json::object();
  *badBody = false;
  if (!body.trimmed().isEmpty()) {
    // With exceptions turned off, malformed text yields a discarded value. That is not an object,
    // so it fails the next test together with valid JSON of another kind, such as an array or a
    // number. An empty or blank body does not get here and counts as no fields.
    Json parsed = Json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (parsed.is_object()) {
      request.body = std::move(parsed);
    } else {
      *badBody = true;
    }
  }
  return request;
}

// The delay travels with the reply for the sender to apply. Sleeping here would hold the mutex and
// block every other request.
SampleReply SampleCore::json(const Json& value, int delayMs) {
  SampleReply reply;
  const std::string text = value.dump();
  reply.body = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  reply.delayMs = delayMs;
  return reply;
}

// Passes the message through says, which is how replies follow the language handle noted for the
// request. The kind is left out when empty; needSignIn sets "auth", which lets a client tell a
// lost session from other refusals.
SampleReply SampleCore::error(int status, const std::string& message,
                              const std::string& kind) const {
  Json body = {{"error", says(message)}};
  if (!kind.empty()) body["kind"] = kind;
  SampleReply reply = json(body);
  reply.status = status;
  return reply;
}

// Built once, on first use, and shared by all instances, since it holds member pointers and no
// state. A new handler is unreachable until it has an entry here.
const std::map<std::pair<std::string, std::string>, SampleCore::Handler>& SampleCore::routes() {
  static const std::map<std::pair<std::string, std::string>, Handler> table = {
      {{"GET", "/v1/hello"}, &SampleCore::hello},
      {{"GET", "/v1/info"}, &SampleCore::info},
      {{"GET", "/v1/status"}, &SampleCore::status},
      {{"POST", "/v1/connect"}, &SampleCore::connect},
      {{"POST", "/v1/disconnect"}, &SampleCore::disconnect},
      {{"POST", "/v1/quit"}, &SampleCore::quit},
      {{"GET", "/v1/nodes"}, &SampleCore::nodes},
      {{"POST", "/v1/prefs"}, &SampleCore::prefs},
      {{"POST", "/v1/select"}, &SampleCore::select},
      {{"POST", "/v1/nodes/update"}, &SampleCore::updateNodes},
      {{"POST", "/v1/latency"}, &SampleCore::latency},
      {{"GET", "/v1/traffic"}, &SampleCore::traffic},
      {{"GET", "/v1/conflicts"}, &SampleCore::conflicts},
      {{"GET", "/v1/keep-connected"}, &SampleCore::keepConnected},
      {{"POST", "/v1/keep-connected"}, &SampleCore::setKeepConnected},
      {{"GET", "/v1/lan/check"}, &SampleCore::lanCheck},
      {{"GET", "/v1/logs"}, &SampleCore::logs},
      {{"POST", "/v1/logs/clear"}, &SampleCore::clearLogs},
      {{"POST", "/v1/logs/verbose"}, &SampleCore::verbose},
      {{"GET", "/v1/logs/export"}, &SampleCore::exportLogs},
      {{"GET", "/v1/logo"}, &SampleCore::logo},
      {{"POST", "/v1/login"}, &SampleCore::login},
      {{"POST", "/v1/register"}, &SampleCore::registerUser},
      {{"POST", "/v1/email-code"}, &SampleCore::emailCode},
      {{"POST", "/v1/password/reset"}, &SampleCore::resetPassword},
      {{"POST", "/v1/password/change"}, &SampleCore::changePassword},
      {{"POST", "/v1/logout"}, &SampleCore::logout},
      {{"GET", "/v1/account"}, &SampleCore::account},
      {{"GET", "/v1/guest-config"}, &SampleCore::guestConfig},
      {{"POST", "/v1/subscription/reset"}, &SampleCore::resetSubscription},
      {{"GET", "/v1/connections"}, &SampleCore::connections},
      {{"POST", "/v1/connections/close"}, &SampleCore::closeConnection},
      {{"GET", "/v1/notices"}, &SampleCore::notices},
      {{"GET", "/v1/tickets"}, &SampleCore::tickets},
      {{"POST", "/v1/tickets/get"}, &SampleCore::ticket},
      {{"POST", "/v1/tickets/create"}, &SampleCore::createTicket},
      {{"POST", "/v1/tickets/reply"}, &SampleCore::replyTicket},
      {{"POST", "/v1/tickets/close"}, &SampleCore::closeTicket},
      {{"GET", "/v1/update"}, &SampleCore::update},
      {{"POST", "/v1/update/download"}, &SampleCore::downloadUpdate},
      {{"POST", "/v1/update/install"}, &SampleCore::installUpdate},
      {{"GET", "/v1/advanced"}, &SampleCore::advanced},
      {{"POST", "/v1/advanced"}, &SampleCore::saveAdvanced},
      {{"GET", "/v1/rules"}, &SampleCore::rules},
      {{"GET", "/v1/shop/plans"}, &SampleCore::plans},
      {{"GET", "/v1/shop/payment-methods"}, &SampleCore::payMethods},
      {{"POST", "/v1/shop/coupon"}, &SampleCore::coupon},
      {{"POST", "/v1/shop/order"}, &SampleCore::placeOrder},
      {{"POST", "/v1/shop/deposit"}, &SampleCore::deposit},
      {{"GET", "/v1/orders"}, &SampleCore::orders},
      {{"GET", "/v1/orders/detail"}, &SampleCore::orderDetail},
      {{"GET", "/v1/orders/status"}, &SampleCore::orderStatus},
      {{"POST", "/v1/orders/checkout"}, &SampleCore::checkout},
      {{"POST", "/v1/orders/cancel"}, &SampleCore::cancelOrder},
      {{"GET", "/v1/invite"}, &SampleCore::invite},
      {{"POST", "/v1/invite/code"}, &SampleCore::createInviteCode},
      {{"POST", "/v1/invite/transfer"}, &SampleCore::transfer},
      {{"POST", "/v1/invite/withdraw"}, &SampleCore::withdraw},
      {{"GET", "/v1/traffic-log"}, &SampleCore::trafficLog},
      {{"POST", "/v1/gift/check"}, &SampleCore::giftCheck},
      {{"POST", "/v1/gift/redeem"}, &SampleCore::giftRedeem},
  };
  return table;
}

SampleReply SampleCore::handle(const QString& method, const QString& target, const QByteArray& body,
                               const QByteArray& contentLanguage) {
  // Held until the reply is built. The handlers, the language and the clock-driven state all rely
  // on it, so the helpers called below do not lock.
  std::lock_guard lock(mutex_);
  language_ = SampleMessages::fromTag(contentLanguage.toStdString());
  // Comes before any handler, so that each one sees payments received, test results and traffic as
  // of now, whatever time has passed since the last request.
  advance();
  bool badBody = false;
  const Request request = parseRequest(method, target, body, &badBody);
  // Makes all requests fail with plain text instead of JSON, except quit, so that a client can
  // still end the core in this mode.
  if (options_.failStatus > 0 && request.path != "/v1/quit") {
    return SampleReply{options_.failStatus, QByteArrayLiteral("Internal Server Error\n")};
  }
  const auto route = routes().find({request.method, request.path});
  if (route == routes().end()) {
    // Tells a known path asked with the wrong method, 405, from an unknown one, 404. The table is
    // keyed by method and path together, hence the scan.
    const bool known = std::any_of(routes().begin(), routes().end(), [&](const auto& entry) {
      return entry.first.second == request.path;
    });
    return known ? error(405, "不支持的请求方法")
                 : error(404, says("未知的请求：%s", {request.path}));
  }
  // Checked after the route, so an unknown path answers 404 even with a malformed body.
  if (badBody) return error(400, "请求格式错误");
  // Requests for the log itself are left out: a client that keeps reading it would fill it with
  // its own reads.
  if (verbose_ && request.path != "/v1/logs") log(5, request.method + " " + request.path);
  // Answers a cached request without running the handler. It returns before the long texts are
  // applied, because the stored body already carries them.
  if (auto copy = storedCopy(request)) return *copy;
  SampleReply reply = (this->*route->second)(request);
  if (options_.longTexts && reply.status == 200)
    reply.body = SampleLongTexts::apply(request.path, reply.body);
  // Comes last so that the stored copy is exactly what the client was given, long texts included.
  keepCopy(request, reply);
  return reply;
}

bool SampleCore::hasStoredCopy(const std::string& path) {
  return path == "/v1/shop/plans" || path == "/v1/shop/payment-methods" || path == "/v1/orders";
}

// Serves the last good answer for "?cached=1" on the paths that keep one, and nullopt for anything
// else, which sends handle on to the real handler. The copy is not refreshed by later changes: a
// new order shows up in it after the next plain GET.
std::optional<SampleReply> SampleCore::storedCopy(const Request& request) const {
  const auto cached = request.query.find("cached");
  if (request.method != "GET" || !hasStoredCopy(request.path) || cached == request.query.end() ||
      cached->second != "1") {
    return std::nullopt;
  }
  // The handler and its own check are skipped on this path, so the sign-in has to be tested here.
  if (auto refused = needSignIn()) return refused;
  // The key joins account and path, so a second account does not see the first one's orders. With
  // nothing stored the body is the JSON value null and the status is still a success, which
  // differs from an empty list.
  const auto copy = storedCopies_.find(email_ + " " + request.path);
  SampleReply reply;
  reply.body = copy == storedCopies_.end() ? QByteArray("null") : copy->second;
  return reply;
}

void SampleCore::keepCopy(const Request& request, const SampleReply& reply) {
  if (request.method != "GET" || !hasStoredCopy(request.path) || reply.status != 200) return;
  storedCopies_[email_ + " " + request.path] = reply.body;
}

// --- Time-driven state ---------------------------------------------------------

void SampleCore::advance() {
  // One reading of the clock serves the whole pass. flipState goes first because the steps below
  // ask whether the tunnel is running.
  const qint64 t = now();
  flipState(t);

  if (latencyStartedAt_) {
    const auto& list = SampleData::nodes();
    const qint64 elapsed = t - *latencyStartedAt_;
    if (hasNodes_) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Spreads the results over the test: with 4 nodes they appear at a quarter, half, three
        // quarters and the full kLatencyMs. For a test that starts later, elapsed is negative and
        // nothing is revealed yet. After a long pause all of them appear in one pass.
        const qint64 revealAt =
            static_cast<qint64>(i + 1) * kLatencyMs / static_cast<qint64>(list.size());
        if (elapsed >= revealAt) latency_[list[i].tag] = SampleData::latency(i, latencyRun_);
      }
    }
    if (elapsed >= kLatencyMs) {
      latencyStartedAt_.reset();
      log(4, "延迟测试完成");
      // With automatic selection the tunnel moves to the fastest node when the test ends, not
      // while results trickle in. A node chosen by hand is left alone.
      if (running() && selected_.empty()) {
        if (const auto pick = autoPick()) autoNow_ = *pick;
      }
    }
  }

  // The running tunnel writes a line now and then; information only while
  // detailed logging is on.
  while (running() && t - connectedAt_ >= (activityLines_ + 1) * SampleNetwork::kActivityEveryMs) {
    // Catches up one line per period since connecting: after a gap of three periods the loop runs
    // three times. The counter moves on for suppressed lines too, so turning on detailed logging
    // later does not replay them.
    const auto [level, text] = SampleNetwork::activityLine(activityLines_++);
    if (level <= 3 || verbose_) log(level, text);
  }

  if (running() && t > advancedAt_) {
    // Smoothly varying rates, so the client's rate display moves.
    const double seconds = static_cast<double>(t) / 1000.0;
    // Seconds since the last pass. The rate of this moment is applied to the whole gap, which is
    // rough after a long pause but keeps the counters growing.
    const double dt = static_cast<double>(t - advancedAt_) / 1000.0;
    // Two sine waves of different periods around 1.1 million bytes per second, so the rate swings
    // between about 0.1 and 2.1 million without an obvious repeat.
    const double downRate = std::max(
        20000.0, 1.1e6 + 0.7e6 * std::sin(seconds / 6.0) + 0.3e6 * std::sin(seconds / 1.7));
    const double upRate = std::max(4000.0, 1.2e5 + 0.8e5 * std::sin(seconds / 4.3));
    downCarry_ += downRate * dt;
    upCarry_ += upRate * dt;
    // Only whole bytes reach the counters and the fraction is carried over: 100.6 adds 100 and
    // leaves 0.6 for the next pass. Otherwise frequent requests would lose a little each time.
    const auto downWhole = static_cast<qint64>(downCarry_);
    const auto upWhole = static_cast<qint64>(upCarry_);
    down_ += downWhole;
    up_ += upWhole;
    downCarry_ -= static_cast<double>(downWhole);
    upCarry_ -= static_cast<double>(upWhole);
  }
  // Moves on while the tunnel is stopped as well, so idle time is not counted as traffic once it
  // starts again.
  advancedAt_ = t;

  for (Order& order : orders_) {
    // Status runs from 0, unpaid, through 1, paid and being activated, to 3, settled; 2 is
    // cancelled. The two tests stand in this order so that, after a long gap, one pass can take an
    // order from 0 to 3.
    if (order.paidAt && t >= *order.paidAt && order.record["status"] == 0) receivePayment(order);
    if (order.activeAt && t >= *order.activeAt && order.record["status"] == 1) settle(order);
  }

  for (SupportTicket& ticket : tickets_) {
    // awaitingSince is set by a new message and cleared by the answer, so one wait yields one
    // answer. It is in milliseconds, while the ticket's own times are in seconds.
    if (!ticket.awaitingSince || t - *ticket.awaitingSince < kTicketReplyMs) continue;
    if (ticket.record.value("closed", false)) continue;
    ticket.record["messages"].push_back(
        {{"message", "您好，已收到您的问题，我们会尽快处理，请留意工单回复。"},
         {"is_me", false},
         {"created_at", t / 1000}});
    ticket.record["replied"] = true;
    ticket.record["updated_at"] = t / 1000;
    ticket.awaitingSince.reset();
  }
}

void SampleCore::log(int level, const std::string& text, const std::string& source) {
  // Each new line over the cap pushes out the oldest. The levels grow less severe as they rise: 3
  // is a warning, 4 information and 5 detail, as exportLogs names them.
  logLines_.push_back({{"level", level}, {"text", text}, {"source", source}, {"at", now()}});
  if (logLines_.size() > maxLogLines_) logLines_.erase(logLines_.begin());
}

// Returns the finished refusal for the handler to pass on, or nullopt to go ahead. A handler that
// touches the account calls this first.
std::optional<SampleReply> SampleCore::needSignIn() const {
  if (!email_.empty()) return std::nullopt;
  return error(401, "登录已失效，请重新登录", "auth");
}

// Throws std::out_of_range when nobody is signed in, as the empty email has no account. Call
// needSignIn or test email_ beforehand.
SampleCore::UserAccount& SampleCore::user() {
  return users_.at(email_);
}

// SampleData still knows the tags of nodes that shrinkNodesSeconds has taken away, so the index is
// also held against the current count.
bool SampleCore::hasNode(const std::string& tag) const {
  if (!hasNodes_) return false;
  const std::optional<std::size_t> index = SampleData::nodeIndex(tag);
  return index && *index < nodeCount();
}

// Drops to the sample nodes once the given number of seconds has passed since the start. Nodes are
// cut from the end of the list, so an index below the count stays valid.
std::size_t SampleCore::nodeCount() const {
  const bool shrunk = options_.shrinkNodesSeconds > 0 &&
                      clock_() - startedAt_ >= options_.shrinkNodesSeconds * qint64(1000);
  return shrunk ? SampleData::sampleNodeCount() : SampleData::nodes().size();
}

// Takes the lowest latency of at least 1 ms among nodes that still exist; on a tie the one met
// first stays. Returns nullopt before any result is in, and the callers that need a node then fall
// back to the first in the list.
std::optional<std::string> SampleCore::autoPick() const {
  std::optional<std::string> best;
  qint64 bestLatency = 0;
  for (const auto& [tag, ms] : latency_) {
    if (ms < 1 || !hasNode(tag)) continue;
    if (!best || ms < bestLatency) {
      best = tag;
      bestLatency = ms;
    }
  }
  return best;
}

// Does nothing while a test is running or there are no nodes. The delay puts the start into the
// future, so results begin to show when a delayed reply arrives and not before it.
void SampleCore::startLatencyTest(qint64 delayMs) {
  if (latencyStartedAt_ || !hasNodes_) return;
  ++latencyRun_;
  latencyStartedAt_ = now() + delayMs;
  log(4, "开始测试 " + std::to_string(SampleData::nodes().size()) + " 个节点的延迟");
}

void SampleCore::signIn(const std::string& email) {
  email_ = email;
  // The traffic counters belong to the core, not to an account. The mark notes where they stood,
  // so that bytes moved before the sign-in are not charged to this account.
  trafficMark_ = trafficTotal();
  log(4, "已登录：" + email, "app");
}

// Leaves a running tunnel as it is, so connecting again to change the node keeps the start time
// and the connection list. since_ is in seconds for the status record, connectedAt_ in
// milliseconds for ages and activity.
void SampleCore::startTunnel() {
  if (running()) return;
  state_ = "running";
  since_ = nowSeconds();
  connectedAt_ = now();
  // Closed connections are remembered for one run of the tunnel; -1 means that none of the
  // numbered ones has been closed.
  closedConnections_.clear();
  closedThrough_ = -1;
  activityLines_ = 0;
}

void SampleCore::flipState(qint64 t) {
  if (options_.flipStateSeconds <= 0) return;
  // Counts the periods since the start; only the change since the last pass matters. With a period
  // of 10 s, going from 1 at 12 s to 3 at 35 s is an even change and leaves the state alone, while
  // going to 4 flips it once.
  const qint64 flips = (t - startedAt_) / (options_.flipStateSeconds * qint64(1000));
  // Periods passed without a request flip it as often.
  const bool flip = (flips - flips_) % 2 != 0;
  flips_ = flips;
  if (!flip) return;
  if (running()) {
    stopTunnel();
    return;
  }
  startTunnel();
  autoNow_ =
      selected_.empty() ? autoPick().value_or(SampleData::nodes().front().tag) : std::string();
  log(4, "已连接：" + (selected_.empty() ? "自动选择（" + autoNow_ + "）" : selected_), "app");
}

// Does nothing when already stopped, so quit, logout and registration can call it freely without a
// second log line or a new since_. The selected node is kept; the automatic one is cleared.
void SampleCore::stopTunnel() {
  if (!running()) return;
  state_ = "stopped";
  since_ = nowSeconds();
  autoNow_.clear();
  log(4, "已断开连接", "app");
}

// --- Records -------------------------------------------------------------------

SampleCore::Json SampleCore::statusRecord() const {
  Json record = {{"state", state_},
                 {"since", since_},
                 {"tun", tun_},
                 {"logged_in", !email_.empty()},
                 {"clock_skew", 0}};
  // The stored text is put through says at the moment of reading, so it follows the language of
  // this request and not of the one that failed.
  if (!lastError_.empty()) record["last_error"] = says(lastError_);
  return record;
}

SampleCore::Json SampleCore::nodeList() const {
  Json list = Json::array();
  if (hasNodes_) {
    const auto& nodes = SampleData::nodes();
    const std::size_t count = nodeCount();
    // With shuffleNodes every answer starts somewhere else in the list.
    const std::size_t shift =
        options_.shuffleNodes ? static_cast<std::size_t>(nodeAnswers_++) * 7919 % count : 0;
    // Wraps around at count, so each node is listed once whatever the shift. With 10 nodes and
    // shuffling on, successive answers start at 0, 9, 8 and so on, since 7919 leaves 9 when
    // divided by 10.
    for (std::size_t k = 0; k < count; ++k) {
      const auto& node = nodes[(k + shift) % count];
      Json meta = {{"tag", node.tag}, {"type", node.type}, {"region", node.region}};
      if (node.udpOnly) meta["udp_only"] = true;
      list.push_back(std::move(meta));
    }
  }
  Json latency = Json::object();
  for (const auto& [tag, ms] : latency_) {
    // Results of nodes that have since gone stay in latency_ but are not reported.
    if (hasNode(tag)) latency[tag] = ms;
  }
  // True from the moment a test is scheduled, also during the delay before its first result.
  const bool testing = latencyStartedAt_.has_value();
  Json record = {{"nodes", list},         {"updated_at", nodesUpdatedAt_},
                 {"selected", selected_}, {"mode", mode_},
                 {"updating", false},     {"latency", latency},
                 {"testing", testing},    {"auto_testing", testing && selected_.empty()}};
  // auto_pick is the best node by the results so far, whereas auto_now is the one the running
  // tunnel uses. They can differ during a test, as the tunnel switches at its end.
  if (const auto pick = autoPick()) record["auto_pick"] = *pick;
  if (running() && selected_.empty() && !autoNow_.empty()) record["auto_now"] = autoNow_;
  return record;
}

SampleCore::Json SampleCore::accountRecord() {
  const UserAccount& u = user();
  Json record = {{"email", email_},
                 {"state", u.planState},
                 {"balance", u.balance},
                 {"commission", u.commission},
                 {"no_renew", options_.noRenew}};
  // Without a plan the record ends here: there is no name, expiry, reset day or content for the
  // client to show.
  if (u.planState == "none") {
    record["has_plan"] = false;
    record["used"] = 0;
    record["total"] = 0;
    return record;
  }
  const QDate today = QDateTime::fromMSecsSinceEpoch(now()).date();
  // Usage is reset on the first of a month, so reset_day counts up to it: on the 10th of a 30-day
  // month it is 21. addMonths also carries December into the next year.
  const QDate firstOfNext = QDate(today.year(), today.month(), 1).addMonths(1);
  const qint64 used = usedBytes();
  record["plan_name"] = u.planName;
  record["has_plan"] = true;
  record["expired_at"] = u.expiresAt;
  record["reset_day"] = today.daysTo(firstOfNext);
  record["used"] = used;
  record["total"] = u.total;
  record["plan_content"] = planContent(u.planName, u.total);
  if (u.planState == "expired") record["reason"] = says("套餐已到期，续费后即可恢复使用");
  if (u.planState == "exhausted")
    record["reason"] = says("本周期流量已用尽，重置流量后即可继续使用");
  return record;
}

// Usage is what was stored plus what the counters gained since the mark, held at the plan's total.
// With 5 GB stored, the mark at 2 GB and the counters at 3 GB it is 6 GB.
qint64 SampleCore::usedBytes() const {
  const UserAccount& u = users_.at(email_);
  return std::min(u.total, u.usedBase + trafficTotal() - trafficMark_);
}

SampleCore::Json SampleCore::updateRecord() const {
  // A forced update counts as an offer by itself, without offerUpdate.
  const bool offer = options_.offerUpdate || options_.forceUpdate;
  Json record = {{"current_name", kCurrentVersion},
                 {"current_code", kCurrentCode},
                 {"available", offer},
                 {"state", "idle"}};
  if (!offer) return record;
  record["version_name"] = kNewVersion;
  record["version_code"] = kNewCode;
  record["force"] = options_.forceUpdate;
  record["note"] = "· 节点列表按延迟排序\n· 修复休眠唤醒后偶尔断开的问题\n· 界面细节优化";
  if (options_.noteLines > 0) {
    std::string note;
    for (int i = 1; i <= options_.noteLines; ++i) {
      note += "· 第 " + std::to_string(i) + " 项：修复了一些问题。";
      if (i < options_.noteLines) note += '\n';
    }
    record["note"] = note;
  }
  if (!download_) return record;
  // The download's progress is worked out from its start time at each reading and not stored. A
  // clock set back counts as no progress.
  const qint64 elapsed = std::max<qint64>(0, now() - download_->startedAt);
  record["total"] = kUpdateSize;
  // Only the first attempt breaks off, at 60 percent of the time and of the bytes, so that a retry
  // can be seen to succeed. downloadUpdate raises the attempt number.
  const bool breaksOff = options_.updateFails && download_->attempt == 1;
  if (breaksOff && elapsed >= kDownloadMs * 6 / 10) {
    record["state"] = "failed";
    record["done"] = kUpdateSize * 6 / 10;
    record["error"] = says("下载中断：网络连接被重置");
  } else if (elapsed >= kDownloadMs) {
    record["state"] = "ready";
    record["done"] = kUpdateSize;
    record["sha256_checked"] = !options_.updateUnchecked;
  } else {
    record["state"] = "downloading";
    // Multiplied before dividing, as the ratio alone would be 0 in whole numbers. At half the time
    // this gives 24117248 of 48234496 bytes.
    record["done"] = kUpdateSize * elapsed / kDownloadMs;
  }
  return record;
}

// The pointer leads to the stored order, so changes through it last. Null means no such trade
// number.
SampleCore::Order* SampleCore::findOrder(const std::string& tradeNo) {
  for (Order& order : orders_) {
    if (order.record["trade_no"] == tradeNo) return &order;
  }
  return nullptr;
}

SampleCore::SupportTicket* SampleCore::findTicket(qint64 id) {
  for (SupportTicket& ticket : tickets_) {
    if (ticket.record["id"] == id) return &ticket;
  }
  return nullptr;
}

// A paid order takes effect: a plan, a traffic reset or a top-up.
void SampleCore::receivePayment(Order& order) {
  // Activation runs from the moment of payment, however late it is noticed.
  const qint64 paidAt = order.paidAt.value_or(now());
  // Cleared once received. An order with nothing left to pay arrives here without a payment time
  // and counts as paid now.
  order.paidAt.reset();
  const std::string period = order.record.value("period", "");
  // A top-up or a traffic reset takes effect at once. Buying a plan goes to status 1 first and is
  // settled by advance after kActivationMs.
  if (order.planId == 0 || period == "reset_price") {
    settle(order);
    return;
  }
  order.record["status"] = 1;
  order.activeAt = paidAt + kActivationMs;
  log(4, "订单 " + order.record["trade_no"].get<std::string>() + " 已付款，正在开通");
}

void SampleCore::settle(Order& order) {
  // Status 3 is final. Clearing both times below leaves advance nothing more to do for this order.
  order.record["status"] = 3;
  order.paidAt.reset();
  order.activeAt.reset();
  const std::string tradeNo = order.record["trade_no"];
  log(4, "订单 " + tradeNo + " 已支付");
  if (email_.empty()) return;
  UserAccount& u = user();
  const std::string period = order.record.value("period", "");
  if (period == "deposit") {
    // get_amount is what is credited, the bonus included.
    u.balance += order.record.value("get_amount", 0LL);
    return;
  }
  if (period == "reset_price") {
    // Both halves of the usage have to go: the stored part and, by moving the mark, what the
    // counters gained since.
    u.usedBase = 0;
    trafficMark_ = trafficTotal();
    if (u.planState == "exhausted") u.planState = "ok";
    return;
  }
  const qint64 nowS = nowSeconds();
  // A different plan starts with no usage, while renewing the same plan keeps what was used.
  if (u.planId != order.planId) {
    u.usedBase = 0;
    trafficMark_ = trafficTotal();
  }
  u.planId = order.planId;
  u.planName = SampleData::planName(order.planId);
  u.total = SampleData::planTrafficGb(order.planId) * kGiB;
  // Extends from the later of the expiry and now, in months of 30 days. One month bought with 23
  // days left gives 53 days; bought three days after expiry it gives 30 days from now.
  u.expiresAt = std::max(u.expiresAt, nowS) + SampleData::periodMonths(period) * 30 * kDay;
  u.planState = "ok";
}

// --- Start-up and control --------------------------------------------------------

SampleReply SampleCore::hello(const Request&) {
  Json record = {{"version", "1.4.2"},           {"tenant_id", options_.tenant.toStdString()},
                 {"app_name", options_.appName.toStdString()}, {"slogan", "更快、更稳的全球网络加速"},
                 {"logged_in", !email_.empty()}, {"elevated", true}};
  // Reported in the first answer only, so a client that says hello again does not repeat the
  // notice.
  if (!options_.clearedProxy.isEmpty() && !clearedReported_) {
    record["cleared_proxy"] = options_.clearedProxy.toStdString();
    clearedReported_ = true;
  }
  return json(record);
}

SampleReply SampleCore::info(const Request&) {
  Json record = {{"website", kSiteUrl},
                 {"privacy_url", std::string(kSiteUrl) + "/privacy"},
                 {"terms_url", std::string(kSiteUrl) + "/terms"},
                 {"version_name", kCurrentVersion},
                 {"version_code", kCurrentCode},
                 {"deposit", true}};
  if (!options_.brandColor.isEmpty()) record["brand_color"] = options_.brandColor.toStdString();
  if (!options_.supportUrl.isEmpty()) record["support_url"] = options_.supportUrl.toStdString();
  return json(record);
}

SampleReply SampleCore::status(const Request&) {
  return json(statusRecord());
}

SampleReply SampleCore::connect(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string plan = user().planState;
  if (plan != "ok") {
    // Kept as well as answered: the status record shows this refusal as last_error until a
    // connection succeeds. The refusals further down are answered but not kept.
    lastError_ = plan == "none"      ? "尚未开通套餐"
                 : plan == "expired" ? "套餐已到期，请续费后再连接"
                                     : "本周期流量已用尽";
    return error(400, lastError_);
  }
  const std::string node = text(request.body, "node");
  if (!hasNodes_) return error(400, "没有可用的节点，请先更新节点");
  if (!node.empty() && !hasNode(node)) return error(400, says("节点不存在：%s", {node}));
  selected_ = node;
  // Any value but "global", a missing one included, means rule mode.
  mode_ = text(request.body, "mode") == "global" ? "global" : "rule";
  tun_ = flag(request.body, "tun").value_or(true);
  startTunnel();
  // An empty node means automatic selection: the fastest measured one, or the first in the list
  // before any test. With a node chosen by hand autoNow_ stays empty, and selected_ says where the
  // traffic goes.
  autoNow_ = node.empty() ? autoPick().value_or(SampleData::nodes().front().tag) : std::string();
  lastError_.clear();
  log(4,
      "已连接：" + (node.empty() ? "自动选择（" + autoNow_ + "）" : node) + "，" +
          (mode_ == "global" ? "全局模式" : "规则模式"),
      "app");
  // The state has already changed by now; the delay only makes the answer arrive as late as a real
  // connection would.
  return json(statusRecord(), 800);
}

SampleReply SampleCore::disconnect(const Request&) {
  stopTunnel();
  return json(statusRecord(), 300);
}

SampleReply SampleCore::quit(const Request&) {
  stopTunnel();
  log(4, "核心退出");
  // quit_ is what quitRequested reads from outside, and the flag in the reply marks this very
  // answer.
  quit_ = true;
  SampleReply reply = json(Json::object());
  reply.quit = true;
  return reply;
}

// --- Nodes and latency -------------------------------------------------------------

SampleReply SampleCore::nodes(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  return json(nodeList(), options_.nodesDelayMs);
}

SampleReply SampleCore::prefs(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string node = text(request.body, "node");
  // An unknown node falls back to automatic selection here, where select and connect refuse it.
  // Remembered preferences may name a node that has since gone.
  selected_ = hasNode(node) ? node : std::string();
  mode_ = text(request.body, "mode") == "global" ? "global" : "rule";
  return json(nodeList());
}

SampleReply SampleCore::select(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string node = text(request.body, "node");
  if (!node.empty() && !hasNode(node)) return error(400, says("节点不存在：%s", {node}));
  selected_ = node;
  // With the tunnel stopped the choice is only noted, and the answer says that nothing was
  // switched.
  if (!running()) return json({{"switched", false}});
  autoNow_ = node.empty() ? autoPick().value_or(SampleData::nodes().front().tag) : std::string();
  log(4, "连接已切换至 " + (node.empty() ? "自动选择" : node), "app");
  return json({{"switched", true}}, 200);
}

SampleReply SampleCore::updateNodes(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  constexpr int kDelay = 1200;
  // Has to be set before startLatencyTest, which does nothing while there are no nodes.
  hasNodes_ = true;
  nodesUpdatedAt_ = nowSeconds();
  log(4, "节点已更新：" + std::to_string(SampleData::nodes().size()) + " 个节点");
  // The fresh nodes are tested once the answer is out.
  startLatencyTest(kDelay);
  return json(nodeList(), kDelay);
}

SampleReply SampleCore::latency(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  startLatencyTest(0);
  return json(Json::object());
}

SampleReply SampleCore::traffic(const Request&) {
  return json({{"up", up_}, {"down", down_}});
}

SampleReply SampleCore::conflicts(const Request&) {
  const std::string kind = options_.conflict.toStdString();
  Json record = Json::object();
  if (kind == "vpn" || kind == "all") record["vpn"] = Json::array({"公司 VPN"});
  if (kind == "tun" || kind == "all") {
    record["tun"] = Json::array({"utun7"});
    record["apps"] = Json::array({"ClashX Pro"});
  }
  if (kind == "proxy" || kind == "all") record["proxy"] = "127.0.0.1:7897";
  return json(record);
}

SampleReply SampleCore::keepConnected(const Request&) {
  return json({{"supported", true}, {"enabled", keepConnected_}});
}

SampleReply SampleCore::setKeepConnected(const Request& request) {
  // A missing or mistyped value leaves the setting alone, and the answer shows what is in force.
  keepConnected_ = flag(request.body, "enabled").value_or(keepConnected_);
  return keepConnected(request);
}

SampleReply SampleCore::lanCheck(const Request& request) {
  const auto it = request.query.find("port");
  bool ok = false;
  // ok stays false when the port is missing or is not a number, and the next line refuses both.
  // Failures are answered with status 200 and ok false, as results of the check: 70000 is invalid,
  // while 80 gets the message about the allowed range.
  const int port = it == request.query.end() ? 0 : QString::fromStdString(it->second).toInt(&ok);
  if (!ok || port < 1 || port > 65535) return json({{"ok", false}, {"error", says("端口无效")}});
  if (port < 1024) return json({{"ok", false}, {"error", says("端口需在 1024–65535 之间")}});
  if (port == SampleNetwork::kTakenPort) {
    return json({{"ok", false},
                 {"error", says("端口 %s 已被其他程序占用，请换一个端口",
                                {std::to_string(SampleNetwork::kTakenPort)})}});
  }
  return json({{"ok", true}});
}

// --- Logs and logo ------------------------------------------------------------------

SampleReply SampleCore::logs(const Request&) {
  return json({{"lines", logLines_}, {"verbose", verbose_}});
}

SampleReply SampleCore::clearLogs(const Request&) {
  logLines_.clear();
  return json(Json::object());
}

SampleReply SampleCore::verbose(const Request& request) {
  verbose_ = flag(request.body, "on").value_or(verbose_);
  log(4, verbose_ ? "已开启详细日志" : "已关闭详细日志");
  return json(Json::object());
}

SampleReply SampleCore::exportLogs(const Request&) {
  QByteArray text;
  for (const Json& line : logLines_) {
    const qint64 level = line["level"];
    const char* name = level <= 2 ? "ERROR" : level == 3 ? "WARN" : level == 4 ? "INFO" : "DEBUG";
    // The time is written in the local time zone, and the whole reply is plain text rather than
    // JSON.
    text += QDateTime::fromMSecsSinceEpoch(line["at"].get<qint64>())
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                .toUtf8();
    text += " [" + QByteArray(name) + "] " +
            QByteArray::fromStdString(line["text"].get<std::string>()) + "\n";
  }
  SampleReply reply;
  reply.body = text;
  return reply;
}

SampleReply SampleCore::logo(const Request&) {
  if (!options_.logo) return error(404, "没有设置 logo");
  static const QByteArray png = SampleData::logoPng();
  SampleReply reply;
  reply.body = png;
  return reply;
}

// --- Account -----------------------------------------------------------------------

SampleReply SampleCore::login(const Request& request) {
  constexpr int kDelay = 500;
  // Trimmed and lowercased, the form in which registerUser stores the key. The password is
  // compared as typed.
  const std::string email = lower(trimmed(text(request.body, "email")));
  const std::string password = text(request.body, "password");
  if (email.empty() || password.empty()) return error(400, "请输入邮箱和密码");
  const auto it = users_.find(email);
  // An unknown address and a wrong password get the same message after the same delay as a
  // success, so the answer does not tell them apart.
  if (it == users_.end() || it->second.password != password) {
    SampleReply refused = error(400, "邮箱或密码错误");
    refused.delayMs = kDelay;
    return refused;
  }
  signIn(email);
  return json(Json::object(), kDelay);
}

SampleReply SampleCore::registerUser(const Request& request) {
  const std::string email = lower(trimmed(text(request.body, "email")));
  const std::string password = text(request.body, "password");
  if (!plausibleEmail(email)) return error(400, "邮箱格式不正确");
  if (users_.count(email)) return error(400, "该邮箱已注册，请直接登录");
  if (password.size() < 8) return error(400, "密码至少 8 位");
  if (text(request.body, "email_code") != kEmailCode) return error(400, "邮箱验证码错误");
  const std::string invite = trimmed(text(request.body, "invite_code"));
  if (!invite.empty()) {
    // Codes exist once their owner has generated one. Accounts without a code are skipped, and the
    // input is uppercased because the codes are.
    const bool known = std::any_of(users_.begin(), users_.end(), [&](const auto& entry) {
      return !entry.second.inviteCode.empty() && entry.second.inviteCode == upper(invite);
    });
    if (!known) return error(400, "邀请码无效");
  }
  UserAccount fresh;
  fresh.password = password;
  fresh.planState = "none";
  users_[email] = fresh;
  // The tunnel may still be running for the account signed in before, so it is stopped before the
  // session changes hands.
  stopTunnel();
  signIn(email);
  return json(Json::object(), 600);
}

SampleReply SampleCore::emailCode(const Request& request) {
  const std::string email = trimmed(text(request.body, "email"));
  if (!plausibleEmail(email)) return error(400, "邮箱格式不正确");
  // No mail is sent; the code is shown in the log, where whoever tries the client can read it.
  log(4, "验证码已发送至 " + email + "（示例验证码 " + kEmailCode + "）");
  return json(Json::object(), 400);
}

SampleReply SampleCore::resetPassword(const Request& request) {
  const std::string email = lower(trimmed(text(request.body, "email")));
  const auto it = users_.find(email);
  if (it == users_.end()) return error(400, "该邮箱尚未注册");
  if (text(request.body, "email_code") != kEmailCode) return error(400, "邮箱验证码错误");
  const std::string password = text(request.body, "password");
  if (password.size() < 8) return error(400, "密码至少 8 位");
  it->second.password = password;
  return json(Json::object());
}

SampleReply SampleCore::changePassword(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  if (text(request.body, "old") != user().password) return error(400, "原密码错误");
  const std::string password = text(request.body, "password");
  if (password.size() < 8) return error(400, "密码至少 8 位");
  user().password = password;
  return json(Json::object());
}

SampleReply SampleCore::logout(const Request&) {
  stopTunnel();
  if (!email_.empty()) {
    UserAccount& u = user();
    // Moves the traffic since the sign-in into the stored usage, since the next sign-in sets a new
    // mark and would forget it. It must happen before email_ is cleared, as user() depends on it.
    u.usedBase += trafficTotal() - trafficMark_;
    log(4, "已退出登录：" + email_, "app");
    email_.clear();
  }
  return json(Json::object());
}

SampleReply SampleCore::account(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  return json(accountRecord());
}

SampleReply SampleCore::guestConfig(const Request&) {
  return json(
      {{"tos_url", std::string(kSiteUrl) + "/terms"},
       {"email_verify", true},
       {"invite_force", false},
       {"email_suffixes", Json::array({"example.com", "gmail.com", "qq.com", "outlook.com"})}});
}

SampleReply SampleCore::resetSubscription(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  nodesUpdatedAt_ = nowSeconds();
  log(4, "订阅链接已重置");
  return json(Json::object(), 500);
}

// --- Connections, notices, tickets ------------------------------------------------------

SampleReply SampleCore::connections(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  Json list = Json::array();
  if (!running()) return json(list);
  const qint64 elapsed = std::max<qint64>(0, now() - connectedAt_);
  const std::string route = selected_.empty() ? autoNow_ : selected_;
  if (options_.connections > 0) {
    return json(SampleNetwork::manyConnections(options_.connections, now(), connectedAt_, route,
                                               closedConnections_, closedThrough_));
  }
  qint64 offset = 0;
  for (const auto& connection : SampleData::connections()) {
    // Each connection begins 700 ms after the one before. The offset grows before closed ones are
    // skipped, so closing one does not shift the start times of the rest.
    offset += 700;
    if (closedConnections_.count(connection.id)) continue;
    // Held at 0 for a connection whose start still lies ahead, so its byte counts do not go
    // negative. Rates are per second and the age is in milliseconds, hence the division by 1000
    // below.
    const qint64 age = std::max<qint64>(0, elapsed - offset);
    Json row = {{"id", connection.id},
                {"host", connection.host},
                {"network", connection.network},
                {"protocol", connection.protocol},
                {"process", connection.process},
                {"up", connection.upRate * age / 1000},
                {"down", connection.downRate * age / 1000},
                {"created_at", connectedAt_ + offset},
                {"live", true}};
    // In rule mode only the connections marked as proxied name a node; in global mode all of them
    // do.
    if ((connection.proxied || mode_ == "global") && !route.empty()) row["route"] = route;
    list.push_back(std::move(row));
  }
  return json(list);
}

SampleReply SampleCore::closeConnection(const Request& request) {
  const std::string id = text(request.body, "id");
  if (id.empty() && options_.connections > 0) {
    // No id means close all. Generated connections keep appearing over time, so closing them is
    // noted as the newest number so far, and later ones still show. The fixed sample ones are
    // noted one by one.
    closedThrough_ = SampleNetwork::newestConnection(options_.connections, now(), connectedAt_);
  } else if (id.empty()) {
    for (const auto& connection : SampleData::connections()) {
      closedConnections_.insert(connection.id);
    }
  } else {
    closedConnections_.insert(id);
  }
  return json(Json::object());
}

SampleReply SampleCore::notices(const Request&) {
  Json list = SampleData::notices();
  for (const Json& notice : SampleLists::notices(options_.notices)) list.push_back(notice);
  return json(list);
}

// The generated records of the long-list options.
void SampleCore::addLongLists(qint64 nowS) {
  const Json orders = SampleLists::orders(options_.orders, nowS);
  // orders_ runs from oldest to newest and is listed backwards, so the generated list is reversed
  // here to come out in its own order again.
  for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
    Order order;
    order.planId = 2;
    order.record = *it;
    orders_.push_back(std::move(order));
  }
  const Json tickets = SampleLists::tickets(options_.tickets, nowS);
  std::vector<SupportTicket> older;
  for (auto it = tickets.rbegin(); it != tickets.rend(); ++it)
    older.push_back(SupportTicket{*it, std::nullopt});
  // Placed ahead of the seeded tickets, which makes them come after those in the listing, as it
  // runs from the end.
  tickets_.insert(tickets_.begin(), older.begin(), older.end());
  if (options_.messages > 0) {
    if (SupportTicket* open = findTicket(100)) {
      // The generated messages go first and the seeded ones are appended, so the conversation
      // still ends with the seeded exchange.
      Json messages = SampleLists::messages(options_.messages, nowS - 3 * kDay);
      for (const Json& message : open->record["messages"]) messages.push_back(message);
      open->record["messages"] = std::move(messages);
    }
  }
  for (const Json& rule : SampleLists::customRules(options_.rules))
    advanced_["custom_rules"].push_back(rule);
}

// Tickets the demo account already has: one closed after an answer, one
// closed without one, and one open with replies (so a new ticket waits until
// it is closed). Subjects and messages carry markup, as the panel relays it.
void SampleCore::seedTickets(qint64 nowS) {
  const auto message = [](const char* text, bool mine, qint64 at) {
    return Json{{"message", text}, {"is_me", mine}, {"created_at", at}};
  };
  const qint64 day = 86400;
  SupportTicket answered;
  answered.record = {{"id", 98},
                     {"subject", "发票抬头怎么修改？"},
                     {"level", 0},
                     {"closed", true},
                     {"replied", true},
                     {"updated_at", nowS - 9 * day},
                     {"preview", "已在账户页修改，谢谢"},
                     {"messages", Json::array({message("请问发票抬头在哪里修改？", true, nowS - 10 * day),
                                               message("您好，在网站的「账户 → 发票」里可以修改。", false,
                                                       nowS - 10 * day + 7200),
                                               message("已在账户页修改，谢谢", true, nowS - 9 * day)})}};
  SupportTicket withdrawn;
  withdrawn.record = {{"id", 99},
                      {"subject", "<b>测试</b>工单"},
                      {"level", 1},
                      {"closed", true},
                      {"updated_at", nowS - 6 * day},
                      {"preview", "不小心提交的"},
                      {"messages", Json::array({message("不小心提交的", true, nowS - 6 * day)})}};
  SupportTicket open;
  open.record = {
      {"id", 100},
      {"subject", "订阅更新后<b>日本节点</b>连不上<br/>（换过网络）&amp; 测速超时"},
      {"level", 2},
      {"closed", false},
      {"replied", true},
      {"updated_at", nowS - day},
      {"preview", "您好，请先在设置里\r\n更新节点列表"},
      {"messages",
       Json::array({message("更新订阅以后日本的节点都连不上，日志里有 <error> timeout 字样。\n换过 Wi-Fi 和 4G 都一样。",
                            true, nowS - 2 * day),
                    message("您好，请先在设置里更新节点列表，再试一次延迟测试。\n如果仍然超时，请把日志导出发给我们。",
                            false, nowS - day)})}};
  // Pushed oldest first, since the listing reads the vector from the end.
  tickets_.push_back(std::move(answered));
  tickets_.push_back(std::move(withdrawn));
  tickets_.push_back(std::move(open));
}

SampleReply SampleCore::tickets(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  Json list = Json::array();
  for (auto it = tickets_.rbegin(); it != tickets_.rend(); ++it) {
    Json row = it->record;
    // The list goes without the conversations, which are fetched by id. The row is a copy, so the
    // stored ticket keeps its messages.
    row.erase("messages");
    list.push_back(std::move(row));
  }
  return json(list);
}

SampleReply SampleCore::ticket(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const SupportTicket* found = findTicket(integer(request.body, "id").value_or(-1));
  if (!found) return error(404, "工单不存在");
  return json(found->record);
}

SampleReply SampleCore::createTicket(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string subject = trimmed(text(request.body, "subject"));
  const std::string message = trimmed(text(request.body, "message"));
  if (subject.empty() || message.empty()) return error(400, "请填写主题和内容");
  const qint64 nowS = nowSeconds();
  SupportTicket ticket;
  ticket.record = {
      {"id", ++ticketCounter_},
      {"subject", subject},
      {"level", integer(request.body, "level").value_or(0)},
      {"closed", false},
      {"replied", false},
      {"updated_at", nowS},
      {"preview", QString::fromStdString(message).left(40).toStdString()},
      {"messages", Json::array({{{"message", message}, {"is_me", true}, {"created_at", nowS}}})}};
  // Starts the wait after which advance adds the support answer.
  ticket.awaitingSince = now();
  tickets_.push_back(std::move(ticket));
  return json(Json::object(), 400);
}

SampleReply SampleCore::replyTicket(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  SupportTicket* found = findTicket(integer(request.body, "id").value_or(-1));
  if (!found) return error(404, "工单不存在");
  if (found->record.value("closed", false)) return error(400, "工单已关闭");
  const std::string message = trimmed(text(request.body, "message"));
  if (message.empty()) return error(400, "请填写回复内容");
  found->record["messages"].push_back(
      {{"message", message}, {"is_me", true}, {"created_at", nowSeconds()}});
  found->record["preview"] = QString::fromStdString(message).left(40).toStdString();
  found->record["replied"] = false;
  found->record["updated_at"] = nowSeconds();
  // Restarts the wait: a second message sent before the answer puts it off, and one answer then
  // serves both.
  found->awaitingSince = now();
  return json(Json::object());
}

SampleReply SampleCore::closeTicket(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  SupportTicket* found = findTicket(integer(request.body, "id").value_or(-1));
  if (!found) return error(404, "工单不存在");
  found->record["closed"] = true;
  found->record["updated_at"] = nowSeconds();
  // Calls off an answer still to come, as a closed ticket gets none.
  found->awaitingSince.reset();
  return json(Json::object());
}

// --- Updates -----------------------------------------------------------------------------

SampleReply SampleCore::update(const Request&) {
  return json(updateRecord());
}

SampleReply SampleCore::downloadUpdate(const Request& request) {
  if (!options_.offerUpdate && !options_.forceUpdate) return error(400, "当前已是最新版本");
  // Read through the record, because a failure is not stored anywhere and follows from the time
  // passed.
  const std::string state = updateRecord().value("state", "");
  const bool again = request.query.count("again") && request.query.at("again") == "1";
  // Asking again during a download or after it has finished changes nothing, unless "again=1"
  // forces a new start. A restart raises the attempt number, which gets past the simulated
  // failure.
  if (!download_ || again || state == "failed") {
    const int attempt = download_ ? download_->attempt + 1 : 1;
    download_ = Download{now(), attempt, false};
    log(4, std::string("开始下载 ") + kNewVersion);
  }
  return json(updateRecord(), 300);
}

SampleReply SampleCore::installUpdate(const Request&) {
  const Json record = updateRecord();
  // "ready" is reported only when download_ is set, so it can be used below without another test.
  if (record.value("state", "") != "ready") return error(400, "更新尚未下载完成");
  if (!record.value("sha256_checked", false)) return error(400, "安装包未通过校验，请重新下载");
  download_->installing = true;
  log(4, std::string("正在安装 ") + kNewVersion + "（示例核心不会真正安装）");
  return json(Json::object(), 500);
}

// --- Advanced settings and rules ------------------------------------------------------------

SampleReply SampleCore::advanced(const Request&) {
  Json tags = Json::array();
  if (hasNodes_) {
    for (const auto& node : SampleData::nodes()) tags.push_back(node.tag);
  }
  return json({{"settings", advanced_}, {"nodes", tags}});
}

SampleReply SampleCore::saveAdvanced(const Request& request) {
  // The settings are replaced as a whole, not merged, so a key the client leaves out is gone.
  // Nothing is checked here, which is why rules has to inspect what it reads.
  advanced_ = request.body;
  log(4, "高级设置已保存");
  return json(Json::object(), 300);
}

SampleReply SampleCore::rules(const Request&) {
  // The listing is strict about custom rules, so only complete ones are shown.
  Json custom = Json::array();
  const auto stored = advanced_.find("custom_rules");
  if (stored != advanced_.end() && stored->is_array()) {
    for (const Json& rule : *stored) {
      static constexpr const char* kKeys[] = {"id", "type", "value", "target"};
      const bool complete =
          rule.is_object() && std::all_of(std::begin(kKeys), std::end(kKeys), [&](const char* key) {
            const auto it = rule.find(key);
            return it != rule.end() && it->is_string();
          });
      if (complete) custom.push_back(rule);
    }
  }
  return json({{"custom", custom}, {"default", SampleNetwork::defaultRules()}, {"builtin", true}});
}

// --- Shop and orders -------------------------------------------------------------------------

SampleReply SampleCore::plans(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  const UserAccount& u = user();
  return json(SampleData::plans(u.planState == "none" ? 0 : u.planId, !options_.noRenew));
}

SampleReply SampleCore::payMethods(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  return json(SampleData::payMethods());
}

namespace {

// The sample coupons: (name, type, value); type 2 is a percentage.
std::optional<Json> couponFor(const std::string& code) {
  // Spaces around the code and its case do not matter: " spring20 " finds SPRING20.
  const std::string key = QString::fromStdString(code).trimmed().toUpper().toStdString();
  if (key == "SPRING20")
    return Json{{"name", "春季 8 折"}, {"code", key}, {"type", 2}, {"value", 20}};
  if (key == "YARVO10")
    return Json{{"name", "立减 10 元"}, {"code", key}, {"type", 1}, {"value", 1000}};
  return std::nullopt;
}

qint64 discountOf(const Json& coupon, qint64 amount) {
  const qint64 value = coupon["value"];
  // Type 2 takes a percentage, 20 percent of 2500 being 500; otherwise the value is an amount in
  // cents. Limited to the price below, so 1000 off an order of 800 takes 800 and the total does
  // not go below zero.
  const qint64 discount = coupon["type"] == 2 ? amount * value / 100 : value;
  return std::min(discount, amount);
}

}  // namespace

SampleReply SampleCore::coupon(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  if (SampleData::planName(integer(request.body, "plan_id").value_or(0)).empty()) {
    return error(400, "套餐不存在");
  }
  const auto found = couponFor(text(request.body, "code"));
  if (!found) return error(400, "优惠券无效或已过期");
  return json(*found, 300);
}

SampleReply SampleCore::placeOrder(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const qint64 planId = integer(request.body, "plan_id").value_or(0);
  const std::string period = text(request.body, "period");
  const qint64 amount = SampleData::periodAmount(planId, period);
  // A negative amount means that the plan is not sold for this period.
  if (amount < 0) return error(400, "套餐周期不存在");
  if (planId == 4) return error(400, "该套餐已售罄");
  // A reset goes its own way before coupons and the balance come in, so neither applies to it.
  if (period == "reset_price") return placeReset(planId);
  qint64 discount = 0;
  const std::string code = text(request.body, "coupon");
  if (!trimmed(code).empty()) {
    const auto found = couponFor(code);
    if (!found) return error(400, "优惠券无效或已过期");
    discount = discountOf(*found, amount);
  }
  // The balance pays what it can at once, as the client's checkout shows;
  // cancelling gives it back.
  UserAccount& u = user();
  // At 2500 with 500 off and a balance of 1250, the balance pays 1250 and 750 is left as the
  // order's total. A balance that covers everything leaves 0, which checkout settles without a
  // payment method.
  const qint64 balanceUsed = std::min(u.balance, amount - discount);
  u.balance -= balanceUsed;
  const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(now());
  // Fourteen digits of local time and two of the running counter, which keeps apart orders placed
  // within the same second.
  const std::string tradeNo = stamp.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
                              twoDigits(++orderCounter_ % 100);
  Order order;
  order.planId = planId;
  // Remembered outside the record so that cancelOrder can give back exactly this much.
  order.balanceUsed = balanceUsed;
  const bool change = u.planState != "none" && u.planId != planId;
  order.record = {{"trade_no", tradeNo},
                  {"plan_name", SampleData::planName(planId)},
                  {"period", period},
                  {"period_label", SampleData::periodLabel(planId, period)},
                  {"total", amount - discount - balanceUsed},
                  {"discount", discount},
                  {"balance", balanceUsed},
                  {"surplus", 0},
                  {"handling", 0},
                  {"status", 0},
                  {"created_at", nowSeconds()}};
  if (change) log(4, "订单 " + tradeNo + " 将更换套餐");
  orders_.push_back(std::move(order));
  log(4, "已创建订单 " + tradeNo);
  return json({{"trade_no", tradeNo}}, 500);
}

SampleReply SampleCore::placeReset(qint64 planId) {
  UserAccount& u = user();
  if (u.planState == "none" || u.planId != planId) return error(400, "只能重置当前套餐的流量");
  if (u.planState == "expired") return error(400, "套餐已到期，请先续费");
  // Usage has to reach 80 percent of the total: 80 GB of a 100 GB plan.
  if (static_cast<double>(usedBytes()) < 0.8 * static_cast<double>(u.total)) {
    return error(400, "已用流量达到 80% 后才能重置。");
  }
  const int months = SampleData::resetCycleMonths(planId);
  const QDateTime nowTime = QDateTime::fromMSecsSinceEpoch(now());
  // Free if more than one whole cycle of validity is left. With a cycle of one month, 40 days left
  // qualify and about ten remain afterwards, while 23 days do not and lead to a paid order. A plan
  // with a cycle of 0 has no free reset.
  if (months > 0 && u.expiresAt > nowTime.addMonths(months).toSecsSinceEpoch()) {
    // Free early reset: one cycle of validity pays for it.
    u.expiresAt = QDateTime::fromSecsSinceEpoch(u.expiresAt).addMonths(-months).toSecsSinceEpoch();
    u.usedBase = 0;
    trafficMark_ = trafficTotal();
    if (u.planState == "exhausted") u.planState = "ok";
    log(4, "已免费提前重置流量，有效期扣除 " + std::to_string(months) + " 个月");
    return json({{"reset_direct", true}, {"new_expired_at", u.expiresAt}}, 500);
  }
  const qint64 amount = SampleData::periodAmount(planId, "reset_price");
  const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(now());
  const std::string tradeNo = stamp.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
                              twoDigits(++orderCounter_ % 100);
  Order order;
  order.planId = planId;
  order.record = {{"trade_no", tradeNo},       {"plan_name", SampleData::planName(planId)},
                  {"period", "reset_price"},   {"period_label", "重置流量"},
                  {"total", amount},           {"status", 0},
                  {"created_at", nowSeconds()}};
  orders_.push_back(std::move(order));
  return json({{"trade_no", tradeNo}}, 500);
}

SampleReply SampleCore::deposit(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const qint64 amount = integer(request.body, "amount").value_or(0);
  if (amount < 100) return error(400, says("充值金额至少为 %s", {yuan(100)}));
  const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(now());
  const std::string tradeNo = stamp.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
                              twoDigits(++orderCounter_ % 100);
  // From 10000 cents up a tenth is added: paying 10000 credits 11000. total stays what is paid,
  // and settle credits get_amount.
  const qint64 bonus = amount >= 10000 ? amount / 10 : 0;
  Order order;
  order.record = {{"trade_no", tradeNo},
                  {"plan_name", "余额充值"},
                  {"period", "deposit"},
                  {"period_label", "充值"},
                  {"total", amount},
                  {"get_amount", amount + bonus},
                  {"bonus", bonus},
                  {"status", 0},
                  {"created_at", nowSeconds()}};
  orders_.push_back(std::move(order));
  return json({{"trade_no", tradeNo}}, 500);
}

SampleReply SampleCore::orders(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  Json list = Json::array();
  for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) list.push_back(it->record);
  return json(list);
}

SampleReply SampleCore::orderDetail(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const auto it = request.query.find("trade_no");
  // A missing trade number and an unknown one both end as null and get the same 404.
  const Order* order = it == request.query.end() ? nullptr : findOrder(it->second);
  if (!order) return error(404, "订单不存在");
  return json(order->record);
}

SampleReply SampleCore::orderStatus(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const auto it = request.query.find("trade_no");
  const Order* order = it == request.query.end() ? nullptr : findOrder(it->second);
  if (!order) return error(404, "订单不存在");
  return json({{"status", order->record["status"]}});
}

SampleReply SampleCore::checkout(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string tradeNo = text(request.body, "trade_no");
  Order* order = findOrder(tradeNo);
  if (!order) return error(404, "订单不存在");
  if (order->record["status"] != 0) return error(400, "订单状态已变更，请刷新");
  // Nothing left to pay needs no method: the balance settles it.
  if (order->record.value("total", 0LL) <= 0) {
    // Takes effect within this request for a reset or top-up; a plan is still activated after its
    // delay.
    receivePayment(*order);
    return json({{"paid", true}}, 500);
  }
  const qint64 method = integer(request.body, "method").value_or(0);
  if (method < 1 || method > 3) return error(400, "支付方式不可用");
  // One method that never opens: the order stays unpaid, for the pending
  // order and a failed payment to be tried.
  if (method == 3) return error(400, "该支付方式暂时不可用，请换一种支付方式");
  // The sample payment page "completes" a few seconds after checkout.
  order->paidAt = now() + kPaymentMs;
  // Answers as unpaid. The payment itself arrives through paidAt on a later request, whether or
  // not the page is opened.
  return json({{"paid", false}, {"url", std::string(kSiteUrl) + "/pay?trade_no=" + tradeNo}}, 500);
}

SampleReply SampleCore::cancelOrder(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  Order* order = findOrder(text(request.body, "trade_no"));
  if (!order) return error(404, "订单不存在");
  if (order->record["status"] != 0) return error(400, "订单无法取消");
  order->record["status"] = 2;
  // Calls off a payment already on its way from an earlier checkout; only the balance part has
  // been taken so far, and that is returned next.
  order->paidAt.reset();
  user().balance += order->balanceUsed;
  // Cleared so that the same amount cannot be returned twice.
  order->balanceUsed = 0;
  return json(Json::object(), 300);
}

// --- Wallet, invitations, gift cards -------------------------------------------------------

SampleReply SampleCore::invite(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  const UserAccount& u = user();
  const qint64 nowS = nowSeconds();
  Json record = {
      {"registered", 3},
      {"valid", 2},
      {"pending", 560},
      {"rate", 20},
      {"available", u.commission},
      {"logs",
       Json::array(
           {{{"order_amount", 2500}, {"get_amount", 500}, {"created_at", nowS - 9 * kDay}},
            {{"order_amount", 1500}, {"get_amount", 300}, {"created_at", nowS - 30 * kDay}}})},
      {"withdraw_open", true},
      {"withdraw_methods", Json::array({"支付宝", "USDT"})}};
  for (const Json& entry : SampleLists::commissions(options_.commissions, nowS))
    record["logs"].push_back(entry);
  if (!u.inviteCode.empty()) {
    record["code"] = u.inviteCode;
    record["link"] = std::string(kSiteUrl) + "/#/register?code=" + u.inviteCode;
  }
  return json(record);
}

SampleReply SampleCore::createInviteCode(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  UserAccount& u = user();
  // A code once made is kept, so asking again changes nothing. Other accounts get a number from
  // the counts: with 2 accounts and the order counter at 5 it is YV1019.
  if (u.inviteCode.empty()) {
    u.inviteCode = email_ == kDemoEmail ? std::string("YV7K2Q")
                                        : "YV" + std::to_string(1000 + users_.size() * 7 + orderCounter_);
  }
  return json(Json::object(), 300);
}

SampleReply SampleCore::transfer(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  UserAccount& u = user();
  const qint64 amount = integer(request.body, "amount").value_or(0);
  if (amount <= 0) return error(400, "金额无效");
  if (amount < kMinTransfer)
    return error(400, says("单次转入金额至少为 %s。", {yuan(kMinTransfer)}));
  // Tested before anything is moved, so the commission cannot go below zero. What leaves it
  // arrives in the balance unchanged.
  if (amount > u.commission)
    return error(400, says("可用佣金不足，最多可转入 %s。", {yuan(u.commission)}));
  u.commission -= amount;
  u.balance += amount;
  return json(Json::object(), 300);
}

SampleReply SampleCore::withdraw(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  UserAccount& u = user();
  const std::string method = text(request.body, "method");
  if (method != "支付宝" && method != "USDT") return error(400, "提现方式无效");
  if (trimmed(text(request.body, "account")).empty()) return error(400, "请填写提现账号");
  // There is no amount in the request: a withdrawal takes the whole commission, provided it
  // reaches the minimum.
  if (u.commission < kMinWithdrawal)
    return error(400, says("可提现佣金不足，满 %s 才能提现。", {yuan(kMinWithdrawal)}));
  u.commission = 0;
  log(4, "已提交提现申请（" + method + "）");
  return json(Json::object(), 300);
}

SampleReply SampleCore::trafficLog(const Request&) {
  if (auto refused = needSignIn()) return *refused;
  const QDate today = QDateTime::fromMSecsSinceEpoch(now()).date();
  Json list = Json::array();
  if (!options_.trafficLog) return json(list);
  // Forty days: always more than the table shows, and always two months.
  for (int back = 0; back < 40; ++back) {
    const QDate day = today.addDays(-back);
    // The day number stands in for a random seed, so a past day shows the same figures at every
    // request.
    const qint64 seed = day.toJulianDay();
    // Today shows the live counters. For other days the remainder is 0 to 22, so the download lies
    // between 0.3 and 2.5 GiB, and the upload is a ninth of it.
    const qint64 down = back == 0 ? down_ : (seed * 7919 % 23 + 3) * kGiB / 10;
    const qint64 up = back == 0 ? up_ : down / 9;
    list.push_back({{"date", day.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                    {"up", up},
                    {"down", down}});
  }
  return json(list);
}

namespace {

// The sample gift cards: the preview, and what redeeming grants.
std::optional<Json> giftFor(const std::string& code) {
  // Compares exactly, so callers pass the code trimmed and in capitals.
  if (code == "GIFT-2026") {
    return Json{{"name", "新春礼品卡"},
                {"description", "感谢一路相伴，送你余额与流量。"},
                {"type_name", "余额卡"},
                {"mystery", false},
                {"rewards", {{"balance", 1000}, {"traffic_bytes", 10 * kGiB}}}};
  }
  if (code == "BLIND-CARD") {
    // A card of a provider that cannot preview: only redeeming tells.
    return Json{{"supported", false}, {"rewards", {{"expire_days", 30}}}};
  }
  if (code == "MYSTERY-BOX") {
    return Json{{"name", "神秘礼盒"},
                {"description", "兑换后揭晓。"},
                {"type_name", "盲盒"},
                {"mystery", true},
                {"rewards", {{"expire_days", 7}, {"device_limit", 1}}}};
  }
  return std::nullopt;
}

}  // namespace

SampleReply SampleCore::giftCheck(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string code = upper(trimmed(text(request.body, "code")));
  const auto gift = giftFor(code);
  if (!gift) return error(400, "礼品卡不存在或已失效");
  // The presence of the key marks a card without a preview, and the answer stops here without
  // telling its rewards.
  if (gift->contains("supported")) return json({{"supported", false}}, 300);
  Json preview = *gift;
  preview["supported"] = true;
  preview["expires_at"] = nowSeconds() + 30 * kDay;
  // Used cards are remembered for the whole core and not per account. A used one is still
  // previewed, with the reason it cannot be redeemed.
  const bool used = redeemedGifts_.count(code) > 0;
  preview["can_redeem"] = !used;
  if (used) preview["reason"] = says("该礼品卡已被使用");
  return json(preview, 300);
}

SampleReply SampleCore::giftRedeem(const Request& request) {
  if (auto refused = needSignIn()) return *refused;
  const std::string code = upper(trimmed(text(request.body, "code")));
  const auto gift = giftFor(code);
  if (!gift) return error(400, "礼品卡不存在或已失效");
  if (redeemedGifts_.count(code)) return error(400, "该礼品卡已被使用");
  // Noted before the rewards are granted; the mutex held by handle keeps a second request from
  // getting between the test and this line.
  redeemedGifts_.insert(code);
  UserAccount& u = user();
  const Json& rewards = (*gift)["rewards"];
  // A reward the card does not name reads as 0. The device limit is passed back in the answer but
  // changes nothing in the account.
  u.balance += rewards.value("balance", 0LL);
  u.total += rewards.value("traffic_bytes", 0LL);
  // Extra days need a plan to extend, so an account without one gets no expiry date from a card.
  if (u.planState != "none") u.expiresAt += rewards.value("expire_days", 0LL) * kDay;
  return json(
      {{"name", gift->value("name", "")}, {"rewards", rewards}, {"message", says("兑换成功")}},
      500);
}
