#pragma once

#include "core/AnswerTypes.h"
#include "core/CachedRead.h"
#include "core/CoreBody.h"
#include "core/CoreError.h"
#include "core/WorkerAwait.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// One HTTP/1.1 exchange's outcome: status (0 when the status line cannot be
// read) and body.
struct CoreReply {
  qint64 status = 0;
  QByteArray body;
};

// The client of the core. Every service operation is one HTTP/1.1 exchange
// over a Unix-domain socket: one connection per call, no retry, no state but
// the tenant id. The async calls run their blocking exchange on the link's own
// worker pool and resume the caller from its thread's event loop, never inside
// the call that started them.
class CoreClient final {
 public:
  static constexpr int kCallTimeout = 70;  // seconds, every async call
  static constexpr int kQuitTimeout = 3;   // seconds, the quit call at termination
  // The longest reply read, header and chunk framing included: five times a
  // list of 20,000 nodes. A buggy or hostile core that sends more (or never
  // stops) gets the bad-answer error instead of the client's memory.
  static constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

  explicit CoreClient(QString tenantID);
  // Tests: a client that tries exactly these socket paths.
  CoreClient(QString tenantID, QStringList socketPaths);

  const QString tenantID;

  // "/var/run/<app id>.<tenant>.sock", then "<temp dir>/<app id>.<tenant>.<uid>.sock";
  // built anew on every read (the calls build them on their worker), from
  // the temporary folder resolved once for each value of TMPDIR.
  QStringList socketPaths() const;

  // What a reply over kMaxReplyBytes comes to: the too-large error, either
  // at once with the rest left unread (refuse), or once the rest has been
  // read through without being kept (skim), with the members of its JSON
  // object that are neither arrays nor objects (TooLarge). A list too long
  // to show still says what the list decides: the chosen node, the mode.
  enum class OverCap { refuse, skim };

  // The too-large error of a reply that was skimmed: members is one JSON
  // object of what the skim kept.
  class TooLarge : public CoreError {
   public:
    TooLarge(const QString& path, QByteArray members);
    QByteArray members;
  };
  // The members a skimmed reply over the cap held; none for any other
  // failure, or when its body was no whole JSON object.
  static std::optional<QByteArray> skimmedMembers(const std::exception_ptr& error);

  // --- Transport ---------------------------------------------------------

  // Blocking: one exchange over the first path that connects to a trusted
  // listener. Throws CoreError. timeoutSeconds is one deadline for the whole
  // exchange, the connects to every path included: a core whose backlog is
  // full or that trickles its reply holds the caller no longer. A reply over
  // kMaxReplyBytes fails with tooLarge(path), as overCap says.
  static CoreReply request(const QStringList& paths, const QString& method, const QString& path,
                           const std::optional<QByteArray>& body, int timeoutSeconds,
                           OverCap overCap = OverCap::refuse);
  // Splits a complete reply into status and body, undoing chunked coding.
  // Throws CoreError::badResponse() without a header end.
  static CoreReply parse(const QByteArray& reply);

  // Blocking, for work already on a worker: a typed call's exchange with the
  // 70 s time-out up to the bytes of its status-200 answer, not yet decoded.
  // Throws CoreError, as the typed call does.
  QByteArray answerBytes(const QString& method, const QString& path,
                         const std::optional<QByteArray>& body = std::nullopt,
                         OverCap overCap = OverCap::refuse) const;
  // A status-200 answer of path decoded into T, as the typed call decodes it;
  // throws badAnswer(path) when it does not decode.
  template <class T>
  static T decoded(const QByteArray& answer, const QString& path);

  // The exchange on a worker with the 70 s time-out; throws CoreError.
  QCoro::Task<CoreReply> raw(QString method, QString path,
                             std::optional<QByteArray> body = std::nullopt) const;

  // The typed call: encodes the body, exchanges, decodes a status-200 answer
  // into T (see AnswerTypes.h), turns any other outcome into a CoreError.
  template <class T>
  QCoro::Task<T> send(QString method, QString path, std::optional<CoreBody> body = std::nullopt,
                      OverCap overCap = OverCap::refuse) const;

  // The worker pool of the core link: a blocked exchange may take 70 s, so
  // its cap is far above the core count.
  static QThreadPool& pool();

  // --- Reads with a stored copy --------------------------------------------
  // GET the endpoint's live answer, or the core's stored copy of it.
  template <class T>
  QCoro::Task<std::optional<T>> live(const CachedRead<T>& endpoint) const {
    return send<std::optional<T>>(QString("GET"), endpoint.livePath());
  }
  template <class T>
  QCoro::Task<std::optional<T>> storedCopy(const CachedRead<T>& endpoint) const {
    return send<std::optional<T>>(QString("GET"), endpoint.storedPath());
  }
  // The same reads, each answer made into what keep makes of it on the
  // worker that decoded it: the rest of a long list is freed there and never
  // reaches the caller's thread. keep runs on a worker and owns what it reads.
  template <class T, class K>
  QCoro::Task<std::optional<K>> live(const CachedRead<T>& endpoint,
                                     std::function<K(T)> keep) const {
    return sendKept<T, K>(endpoint.livePath(), std::move(keep));
  }
  template <class T, class K>
  QCoro::Task<std::optional<K>> storedCopy(const CachedRead<T>& endpoint,
                                           std::function<K(T)> keep) const {
    return sendKept<T, K>(endpoint.storedPath(), std::move(keep));
  }

  // --- Start-up, control, nodes (ControlAPI.cpp) ----------------------------
  // The poll's reads, each a GET.
  static constexpr const char* kStatusPath = "/v1/status";
  static constexpr const char* kTrafficPath = "/v1/traffic";
  static constexpr const char* kNodesPath = "/v1/nodes";
  QCoro::Task<Hello> hello() const;
  QCoro::Task<Info> info() const;
  QCoro::Task<CoreStatus> status() const;
  QCoro::Task<Traffic> traffic() const;
  QCoro::Task<Conflicts> conflicts() const;
  QCoro::Task<CoreStatus> disconnect() const;
  // The node list's answers (these three and the poll's read): a list over
  // the cap fails with TooLarge, which still holds the chosen node, the mode
  // and the other members besides the lists.
  QCoro::Task<NodeList> nodes() const;
  // The core fetches the subscription again and answers with the new list.
  QCoro::Task<NodeList> updateNodes() const;
  // Starts a latency test of every node; NodeList.testing tells its progress.
  QCoro::Task<> testLatency() const;
  // Blocking, on the caller's thread, with kQuitTimeout: the termination
  // handler has no event loop left to resume a task. Throws CoreError.
  void quit() const;
  // The same to these socket paths within timeoutSeconds, for a thread that
  // holds no client (the backstop of a termination signal).
  static void quit(const QStringList& paths, int timeoutSeconds);
  QCoro::Task<CoreStatus> connect(QString node, QString mode) const;  // tun always true
  QCoro::Task<NodeList> setPrefs(QString node, QString mode) const;
  QCoro::Task<bool> selectNode(QString node) const;  // switched, false when absent
  // The provider's logo bytes; never throws, nothing on any failure.
  QCoro::Task<std::optional<QByteArray>> logo() const;

  // --- Account (AccountAPI.cpp) ---------------------------------------------
  QCoro::Task<> login(QString email, QString password) const;
  QCoro::Task<> sendEmailCode(QString email) const;
  QCoro::Task<> resetPassword(QString email, QString code, QString password) const;
  QCoro::Task<> changePassword(QString old, QString password) const;
  // Both codes may be empty; all four keys are always sent.
  QCoro::Task<> registerAccount(QString email, QString password, QString emailCode,
                                QString inviteCode) const;
  QCoro::Task<> logout() const;
  QCoro::Task<Account> account() const;
  // The core's stored copy; nothing when it has none.
  QCoro::Task<std::optional<Account>> storedAccount() const;
  QCoro::Task<GuestConfig> guestConfig() const;
  QCoro::Task<> resetSubscription() const;

  // --- Plans, coupons, orders, checkout (ShopAPI.cpp) -----------------------
  static CachedRead<QList<StorePlan>> plans();
  static CachedRead<QList<PayMethod>> payMethods();
  static CachedRead<QList<Order>> orders();
  QCoro::Task<Order> order(QString tradeNo) const;
  QCoro::Task<OrderStatus> orderStatus(QString tradeNo) const;
  QCoro::Task<CheckoutResult> checkout(QString tradeNo, qint64 method) const;
  QCoro::Task<> cancelOrder(QString tradeNo) const;
  QCoro::Task<Coupon> checkCoupon(QString code, qint64 planID) const;
  QCoro::Task<OrderResult> placeOrder(qint64 planID, QString period,
                                      std::optional<QString> coupon) const;

  // --- Balance, invitations, traffic log, gift cards (WalletAPI.cpp) --------
  QCoro::Task<OrderResult> deposit(qint64 cents) const;
  static CachedRead<InviteInfo> invite();
  static CachedRead<QList<DayTraffic>> trafficLog();
  QCoro::Task<> createInviteCode() const;
  QCoro::Task<> transfer(qint64 cents) const;
  QCoro::Task<> withdraw(QString method, QString account) const;
  QCoro::Task<GiftPreview> giftCheck(QString code) const;
  QCoro::Task<GiftResult> giftRedeem(QString code) const;

  // --- Notices and tickets (SupportAPI.cpp) ---------------------------------
  static CachedRead<QList<Notice>> notices();
  static CachedRead<QList<Ticket>> tickets();
  QCoro::Task<Ticket> ticket(qint64 id) const;
  QCoro::Task<> createTicket(QString subject, qint64 level, QString message) const;
  QCoro::Task<> replyTicket(qint64 id, QString message) const;
  QCoro::Task<> closeTicket(qint64 id) const;

  // --- Connections, logs, settings, rules, chains (NetworkAPI.cpp) ----------
  QCoro::Task<std::optional<QList<ConnItem>>> connections() const;  // null: no list
  QCoro::Task<> closeConnection(QString id) const;                  // "" closes every connection
  QCoro::Task<LogList> logs() const;
  QCoro::Task<> clearLogs() const;
  QCoro::Task<> setVerbose(bool on) const;
  // The log as text; a status other than 200 throws the typed call's error.
  QCoro::Task<QString> exportLogs() const;
  QCoro::Task<KeepConnectedState> keepConnected() const;
  QCoro::Task<KeepConnectedState> setKeepConnected(bool enabled) const;
  QCoro::Task<LanCheck> checkLanPort(qint64 port) const;
  QCoro::Task<AdvancedState> advanced() const;
  // Writes the whole document back.
  QCoro::Task<> saveAdvanced(AdvancedSettings settings) const;
  QCoro::Task<RulesInfo> rules() const;

  // --- Updates (UpdateAPI.cpp) ----------------------------------------------
  QCoro::Task<UpdateInfo> update(bool refresh) const;
  QCoro::Task<UpdateInfo> updateDownload(bool again) const;
  QCoro::Task<> installUpdate() const;

  // An order number for a query: letters, marks and numbers of any script
  // stay, everything else goes as %XX of its UTF-8 bytes.
  static QString encodeTradeNo(const QString& tradeNo);
  // The paths of an order's detail and status, with its number as the query.
  static QString orderDetailPath(const QString& tradeNo);
  static QString orderStatusPath(const QString& tradeNo);

  // The error a non-200 reply stands for, as the typed call reports it.
  static CoreError errorFor(const CoreReply& reply);
  // "bad answer from core (<path>)".
  static CoreError badAnswer(const QString& path);
  // A reply over kMaxReplyBytes: the bad answer of path, of the kind
  // kTooLarge, so that a page can tell a list too large to show from none.
  static CoreError tooLarge(const QString& path);
  static bool isTooLarge(const CoreError& error) { return error.kind == QLatin1String(kTooLarge); }
  static constexpr const char* kTooLarge = "tooLarge";

 private:
  // Awaits a call and drops its answer.
  template <class T>
  static QCoro::Task<> discard(QCoro::Task<T> call) {
    co_await call;
  }

  // A GET whose answer, when there is one, keep makes smaller on the worker.
  template <class T, class K>
  QCoro::Task<std::optional<K>> sendKept(QString path, std::function<K(T)> keep) const;

  // On a worker: the client is a copy, and its socket paths are built there.
  template <class T>
  static T typedExchange(CoreClient client, QString method, QString path,
                         std::optional<CoreBody> body, OverCap overCap = OverCap::refuse);

  std::optional<QStringList> socketPathsOverride_;
};

template <class T>
T CoreClient::typedExchange(CoreClient client, QString method, QString path,
                            std::optional<CoreBody> body, OverCap overCap) {
  std::optional<QByteArray> bytes;
  if (body) bytes = body->encode();
  return decoded<T>(client.answerBytes(method, path, bytes, overCap), path);
}

template <class T>
T CoreClient::decoded(const QByteArray& answer, const QString& path) {
  std::optional<T> value = Wire::decodeAnswer<T>(answer);
  if (!value) throw badAnswer(path);
  return std::move(*value);
}

template <class T>
QCoro::Task<T> CoreClient::send(QString method, QString path, std::optional<CoreBody> body,
                                OverCap overCap) const {
  // Everything after this line runs without this object: the worker gets a
  // copy, and builds the socket paths (which ask the system for the
  // temporary folder) there rather than on the caller's thread.
  // A failure on the worker is thrown again here, in the awaiting task.
  co_return co_await onWorker(
      pool(), [client = *this, method = std::move(method), path = std::move(path),
               body = std::move(body), overCap]() mutable {
        return typedExchange<T>(std::move(client), std::move(method), std::move(path),
                                std::move(body), overCap);
      });
}

template <class T, class K>
QCoro::Task<std::optional<K>> CoreClient::sendKept(QString path, std::function<K(T)> keep) const {
  co_return co_await onWorker(
      pool(), [client = *this, path = std::move(path), keep = std::move(keep)]() mutable {
        std::optional<T> answer =
            typedExchange<std::optional<T>>(std::move(client), QString("GET"), path, std::nullopt);
        std::optional<K> kept;
        if (answer) kept.emplace(keep(std::move(*answer)));
        return kept;
      });
}
