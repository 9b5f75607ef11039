// The start-up, control, node and traffic endpoints of CoreClient.
#include "core/CoreClient.h"

// Carries the node and mode itself, so it does not lean on an earlier setPrefs. The answer is the
// same record that status() and disconnect() give.
QCoro::Task<CoreStatus> CoreClient::connect(QString node, QString mode) const {
  // The tunnel always goes through the virtual adapter, whatever the status says.
  return send<CoreStatus>(
      QString("POST"), QString("/v1/connect"),
      QVariantMap{{QString("node"), node}, {QString("mode"), mode}, {QString("tun"), true}});
}

// The answer is a whole node list and may outgrow kMaxReplyBytes. With skim the rest is read
// without being kept, and the TooLarge error carries the members that are neither arrays nor
// objects: selected and mode survive, nodes and latency do not. skimmedMembers gets them out of
// the error.
QCoro::Task<NodeList> CoreClient::setPrefs(QString node, QString mode) const {
  return send<NodeList>(QString("POST"), QString("/v1/prefs"),
                        QVariantMap{{QString("node"), node}, {QString("mode"), mode}},
                        OverCap::skim);
}

namespace {

// The task is taken by value so that it lives in this coroutine's frame while it is awaited. An
// answer without the key counts as not switched; an error of the call passes through to the
// caller.
QCoro::Task<bool> switchedOf(QCoro::Task<SelectResult> call) {
  const SelectResult result = co_await call;
  co_return result.switched.value_or(false);
}

}  // namespace

QCoro::Task<bool> CoreClient::selectNode(QString node) const {
  return switchedOf(send<SelectResult>(QString("POST"), QString("/v1/select"),
                                       QVariantMap{{QString("node"), node}}));
}

// Uses raw because the body is handed on as bytes and not decoded as JSON.
QCoro::Task<std::optional<QByteArray>> CoreClient::logo() const {
  try {
    const CoreReply reply = co_await raw(QString("GET"), QString("/v1/logo"));
    // raw returns a reply of any status without throwing, so an error body would otherwise be
    // taken for the picture.
    if (reply.status != 200 || reply.body.isEmpty()) co_return std::nullopt;
    co_return reply.body;
  } catch (...) {
    // No logo is no failure: the default art stays.
    co_return std::nullopt;
  }
}

QCoro::Task<Hello> CoreClient::hello() const {
  return send<Hello>(QString("GET"), QString("/v1/hello"));
}

QCoro::Task<Info> CoreClient::info() const {
  return send<Info>(QString("GET"), QString("/v1/info"));
}

QCoro::Task<CoreStatus> CoreClient::status() const {
  return send<CoreStatus>(QString("GET"), QString::fromLatin1(kStatusPath));
}

QCoro::Task<Traffic> CoreClient::traffic() const {
  return send<Traffic>(QString("GET"), QString::fromLatin1(kTrafficPath));
}

QCoro::Task<Conflicts> CoreClient::conflicts() const {
  return send<Conflicts>(QString("GET"), QString("/v1/conflicts"));
}

QCoro::Task<CoreStatus> CoreClient::disconnect() const {
  return send<CoreStatus>(QString("POST"), QString("/v1/disconnect"));
}

// The empty body is spelled out only to reach the parameter after it; a list over the cap is
// skimmed as in setPrefs.
QCoro::Task<NodeList> CoreClient::nodes() const {
  return send<NodeList>(QString("GET"), QString::fromLatin1(kNodesPath), std::nullopt,
                        OverCap::skim);
}

QCoro::Task<NodeList> CoreClient::updateNodes() const {
  return send<NodeList>(QString("POST"), QString("/v1/nodes/update"), std::nullopt,
                        OverCap::skim);
}

QCoro::Task<> CoreClient::testLatency() const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/latency")));
}

// Runs on the calling thread, not on a pool worker, so the caller waits until the exchange ends.
void CoreClient::quit() const {
  quit(socketPaths(), kQuitTimeout);
}

// The time-out covers all paths together: with two paths and 3 seconds, the call lasts about 3
// seconds at most, not 6.
void CoreClient::quit(const QStringList& paths, int timeoutSeconds) {
  // The answer is not read: the program ends whatever the core says.
  (void)request(paths, QString("POST"), QString("/v1/quit"), std::nullopt, timeoutSeconds);
}
