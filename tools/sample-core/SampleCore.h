#pragma once

#include <QByteArray>
#include <QString>

#include "SampleMessages.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What a trial run of the sample core looks like; set from the command line.
struct SampleOptions {
  QString tenant = QStringLiteral("demo");
  bool signedIn = true;                      // the demo account is signed in at start
  QString planState = QStringLiteral("ok");  // "ok", "none", "expired" or "exhausted"
  bool offerUpdate = false;
  bool forceUpdate = false;
  bool updateFails = false;      // the first download breaks off at 60 %
  bool updateUnchecked = false;  // a finished download reports no verified digest
  QString conflict;              // "", "vpn", "tun", "proxy" or "all"
  bool logo = true;
  bool nodes = true;  // false: the node list is empty until the first node update
  QString supportUrl;
  bool supportPage = false;  // serve a sample support page on loopback as the support address
  QString brandColor;
  QString clearedProxy;
  bool trafficLog = true;  // false: the daily traffic log is empty
  QString appName = QStringLiteral("Yarvo");  // the application name the hello reports
  int noteLines = 0;  // above 0: the update's release note runs to this many lines
  bool noRenew = false;  // the account's renewal is switched off ("更换套餐")
  int usedPercent = -1;  // the share of the plan's traffic used at start; -1: the sample's own
  // Long lists and long texts, as a hostile or very large provider sends them.
  int generatedNodes = 0;     // nodes added after the sample ones (first core of the process)
  bool shuffleNodes = false;  // the node list comes in a new order on every answer
  int planNameLength = 0;     // the plan name padded with markup to this many characters
  int connections = 0;  // > 0: that many generated live connections while connected
  int logLines = 0;     // lines the log holds at start (it keeps at least 2,000)
  // Generated records added to the card lists' sample ones.
  int orders = 0;
  int tickets = 0;  // closed ones, listed after the sample tickets
  int notices = 0;
  int messages = 0;     // earlier messages of the open sample ticket
  int rules = 0;        // custom rules
  int commissions = 0;  // commission entries of the invitation page
  bool longTexts = false;  // texts of a megabyte in the places named in SampleLongTexts.h
  // A slow or changing core.
  int nodesDelayMs = 0;      // the node list is answered this late
  int flipStateSeconds = 0;  // > 0: the tunnel goes up or down by itself this often
  int shrinkNodesSeconds = 0;  // > 0: the generated nodes go this long after the start
  // Above 0: a core that has broken down. Every request but the quit is
  // answered with this status and a plain-text body, no error object.
  int failStatus = 0;
};

// One answer. delayMs is how long a real core would take; the server waits
// that long before writing, so the client's busy states can be seen.
struct SampleReply {
  int status = 200;
  QByteArray body;
  int delayMs = 0;
  bool quit = false;  // the server stops after writing this answer
};

// A stand-in for the core with sample data, answering every request of the
// client statefully: sign-in, tunnel, nodes and latency tests, traffic,
// account, notices, updates, settings, logs, connections, shop, wallet and
// tickets. Time-driven state (latency results, traffic, download progress,
// payments, ticket replies) is advanced from the clock on each request, so no
// timer is needed and tests can drive the clock. Thread-safe.
class SampleCore {
 public:
  using Json = nlohmann::json;
  using Clock = std::function<qint64()>;  // milliseconds since 1970

  static constexpr const char* kDemoEmail = "demo@example.com";
  static constexpr const char* kDemoPassword = "demo1234";
  static constexpr const char* kEmailCode = "123456";
  static constexpr qint64 kLatencyMs = 2000;     // length of a latency test
  static constexpr qint64 kDownloadMs = 5000;    // length of an update download
  static constexpr qint64 kPaymentMs = 8000;     // a checked-out order is paid after this
  static constexpr qint64 kActivationMs = 6000;  // a paid plan order is activating this long
  static constexpr qint64 kTicketReplyMs = 5000;
  static constexpr qint64 kMinTransfer = 100;     // cents: the smallest commission transfer
  static constexpr qint64 kMinWithdrawal = 200;   // cents: the commission a withdrawal needs

  explicit SampleCore(SampleOptions options, Clock clock = {});

  // One request: method, target with its query, body bytes and the value of
  // its "Content-Language" header, the language of the answer's messages.
  SampleReply handle(const QString& method, const QString& target, const QByteArray& body,
                     const QByteArray& contentLanguage = {});

  bool quitRequested() const;

 private:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    Json body;  // object; empty when the request has none
  };
  struct UserAccount {
    std::string password;
    std::string planState;
    std::string planName;
    qint64 planId = 0;
    qint64 expiresAt = 0;  // seconds
    qint64 usedBase = 0;   // bytes used before this run's traffic
    qint64 total = 0;
    qint64 balance = 0;
    qint64 commission = 0;
    std::string inviteCode;
  };
  struct Download {
    qint64 startedAt = 0;
    int attempt = 0;
    bool installing = false;
  };
  struct Order {
    Json record;
    qint64 planId = 0;               // 0 for a top-up
    qint64 balanceUsed = 0;          // deducted when placed, returned when cancelled
    std::optional<qint64> paidAt;    // ms: when the payment page "completes"
    std::optional<qint64> activeAt;  // ms: when an activating plan takes effect
  };
  struct SupportTicket {
    Json record;
    std::optional<qint64> awaitingSince;  // ms: the user wrote last
  };

  using Handler = SampleReply (SampleCore::*)(const Request&);

  static Request parseRequest(const QString& method, const QString& target, const QByteArray& body,
                              bool* badBody);
  static SampleReply json(const Json& value, int delayMs = 0);
  // An error answer; a message of the core's own reads in the request's language.
  SampleReply error(int status, const std::string& message, const std::string& kind = {}) const;
  std::string says(std::string_view chinese, const std::vector<std::string>& values = {}) const {
    return SampleMessages::say(language_, chinese, values);
  }
  static const std::map<std::pair<std::string, std::string>, Handler>& routes();

  qint64 now() const;  // ms
  qint64 nowSeconds() const { return now() / 1000; }
  void advance();
  void log(int level, const std::string& text, const std::string& source = "core");
  std::optional<SampleReply> needSignIn() const;
  UserAccount& user();
  bool running() const { return state_ == "running"; }
  std::optional<std::string> autoPick() const;
  void startLatencyTest(qint64 delayMs);
  bool hasNode(const std::string& tag) const;
  // How many of SampleData::nodes() the list holds now (see shrinkNodesSeconds).
  std::size_t nodeCount() const;
  mutable int nodeAnswers_ = 0;  // rotates the list with shuffleNodes
  Json nodeList() const;
  Json statusRecord() const;
  Json accountRecord();
  Json updateRecord() const;
  Order* findOrder(const std::string& tradeNo);
  SupportTicket* findTicket(qint64 id);
  void settle(Order& order);
  // A payment arrived: a plan order activates for a while (status 1), any
  // other order takes effect at once.
  void receivePayment(Order& order);
  qint64 usedBytes() const;
  // The shop's lists answer "?cached=1" with the last live answer of this
  // run, or null before there is one, as the core's stored copy does.
  static bool hasStoredCopy(const std::string& path);
  std::optional<SampleReply> storedCopy(const Request& request) const;
  void keepCopy(const Request& request, const SampleReply& reply);
  // A traffic reset: a free early one (more than one reset cycle of validity
  // left) applies at once; a paid one becomes an order.
  SampleReply placeReset(qint64 planId);
  void seedTickets(qint64 nowS);
  void addLongLists(qint64 nowS);
  void signIn(const std::string& email);
  void startTunnel();
  void stopTunnel();
  // With flipStateSeconds: the tunnel up or down as the period says.
  void flipState(qint64 t);
  qint64 trafficTotal() const { return up_ + down_; }

  // Handlers, one per request.
  SampleReply hello(const Request&);
  SampleReply info(const Request&);
  SampleReply status(const Request&);
  SampleReply connect(const Request&);
  SampleReply disconnect(const Request&);
  SampleReply quit(const Request&);
  SampleReply nodes(const Request&);
  SampleReply prefs(const Request&);
  SampleReply select(const Request&);
  SampleReply updateNodes(const Request&);
  SampleReply latency(const Request&);
  SampleReply traffic(const Request&);
  SampleReply conflicts(const Request&);
  SampleReply keepConnected(const Request&);
  SampleReply setKeepConnected(const Request&);
  SampleReply lanCheck(const Request&);
  SampleReply logs(const Request&);
  SampleReply clearLogs(const Request&);
  SampleReply verbose(const Request&);
  SampleReply exportLogs(const Request&);
  SampleReply logo(const Request&);
  SampleReply login(const Request&);
  SampleReply registerUser(const Request&);
  SampleReply emailCode(const Request&);
  SampleReply resetPassword(const Request&);
  SampleReply changePassword(const Request&);
  SampleReply logout(const Request&);
  SampleReply account(const Request&);
  SampleReply guestConfig(const Request&);
  SampleReply resetSubscription(const Request&);
  SampleReply connections(const Request&);
  SampleReply closeConnection(const Request&);
  SampleReply notices(const Request&);
  SampleReply tickets(const Request&);
  SampleReply ticket(const Request&);
  SampleReply createTicket(const Request&);
  SampleReply replyTicket(const Request&);
  SampleReply closeTicket(const Request&);
  SampleReply update(const Request&);
  SampleReply downloadUpdate(const Request&);
  SampleReply installUpdate(const Request&);
  SampleReply advanced(const Request&);
  SampleReply saveAdvanced(const Request&);
  SampleReply rules(const Request&);
  SampleReply plans(const Request&);
  SampleReply payMethods(const Request&);
  SampleReply coupon(const Request&);
  SampleReply placeOrder(const Request&);
  SampleReply deposit(const Request&);
  SampleReply orders(const Request&);
  SampleReply orderDetail(const Request&);
  SampleReply orderStatus(const Request&);
  SampleReply checkout(const Request&);
  SampleReply cancelOrder(const Request&);
  SampleReply invite(const Request&);
  SampleReply createInviteCode(const Request&);
  SampleReply transfer(const Request&);
  SampleReply withdraw(const Request&);
  SampleReply trafficLog(const Request&);
  SampleReply giftCheck(const Request&);
  SampleReply giftRedeem(const Request&);

  mutable std::mutex mutex_;
  const SampleOptions options_;
  SampleMessages::Language language_ = SampleMessages::Language::zh;  // of the request in hand
  const Clock clock_;
  const qint64 startedAt_;  // ms
  bool quit_ = false;

  // Sign-in.
  std::map<std::string, UserAccount> users_;  // by lower-case e-mail
  std::string email_;                         // signed-in user, empty when signed out
  qint64 trafficMark_ = 0;  // counters at sign-in: traffic since then counts as used

  // Tunnel.
  std::string state_ = "stopped";
  qint64 since_ = 0;  // seconds
  bool tun_ = true;
  bool keepConnected_ = false;
  std::string autoNow_;
  std::string lastError_;
  bool clearedReported_ = false;
  qint64 flips_ = 0;  // periods of flipStateSeconds passed so far

  // Nodes and latency.
  bool hasNodes_ = true;
  qint64 nodesUpdatedAt_ = 0;
  std::string selected_;
  std::string mode_ = "rule";
  std::map<std::string, qint64> latency_;
  std::optional<qint64> latencyStartedAt_;  // ms, while a test runs
  int latencyRun_ = 0;

  // Traffic counters, advanced while running.
  qint64 up_ = 0;
  qint64 down_ = 0;
  double upCarry_ = 0;
  double downCarry_ = 0;
  qint64 advancedAt_ = 0;  // ms

  // Connections of the running tunnel.
  qint64 connectedAt_ = 0;  // ms
  std::set<std::string> closedConnections_;

  // Logs; the running tunnel adds a line every few seconds.
  std::vector<Json> logLines_;
  std::size_t maxLogLines_ = 0;
  bool verbose_ = false;
  qint64 activityLines_ = 0;
  qint64 closedThrough_ = -1;  // generated connections up to this number were closed

  // Advanced settings document, stored as sent.
  Json advanced_;

  // Updates.
  std::optional<Download> download_;

  // Shop, wallet, support.
  std::vector<Order> orders_;
  int orderCounter_ = 0;
  std::map<std::string, QByteArray> storedCopies_;  // by e-mail and path
  std::set<std::string> redeemedGifts_;
  std::vector<SupportTicket> tickets_;
  qint64 ticketCounter_ = 100;
};
