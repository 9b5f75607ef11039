// The control, node, traffic and log endpoints of CoreClient.
#include "core/CoreClient.h"

QCoro::Task<CoreStatus> CoreClient::connect(QString node, QString mode) const {
  // The tunnel always goes through the virtual adapter, whatever the status says.
  return send<CoreStatus>(
      QString("POST"), QString("/v1/connect"),
      QVariantMap{{QString("node"), node}, {QString("mode"), mode}, {QString("tun"), true}});
}

QCoro::Task<NodeList> CoreClient::setPrefs(QString node, QString mode) const {
  return send<NodeList>(QString("POST"), QString("/v1/prefs"),
                        QVariantMap{{QString("node"), node}, {QString("mode"), mode}});
}

namespace {

QCoro::Task<bool> switchedOf(QCoro::Task<SelectResult> call) {
  const SelectResult result = co_await call;
  co_return result.switched.value_or(false);
}

}  // namespace

QCoro::Task<bool> CoreClient::selectNode(QString node) const {
  return switchedOf(send<SelectResult>(QString("POST"), QString("/v1/select"),
                                       QVariantMap{{QString("node"), node}}));
}

QCoro::Task<KeepConnectedState> CoreClient::setKeepConnected(bool enabled) const {
  return send<KeepConnectedState>(QString("POST"), QString("/v1/keep-connected"),
                                  QVariantMap{{QString("enabled"), enabled}});
}

QCoro::Task<LanCheck> CoreClient::checkLanPort(qint64 port) const {
  return send<LanCheck>(QString("GET"), QString("/v1/lan/check?port=") + QString::number(port));
}

QCoro::Task<> CoreClient::setVerbose(bool on) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/logs/verbose"),
                                              QVariantMap{{QString("on"), on}}));
}

QCoro::Task<std::optional<QByteArray>> CoreClient::logo() const {
  try {
    const CoreReply reply = co_await raw(QString("GET"), QString("/v1/logo"));
    if (reply.status != 200 || reply.body.isEmpty()) co_return std::nullopt;
    co_return reply.body;
  } catch (...) {
    // No logo is no failure: the default art stays.
    co_return std::nullopt;
  }
}

QCoro::Task<QString> CoreClient::exportLogs() const {
  const CoreReply reply = co_await raw(QString("GET"), QString("/v1/logs/export"));
  // An error answer is no log: copying it would report a failure as success.
  if (reply.status != 200) throw errorFor(reply);
  co_return QString::fromUtf8(reply.body);
}
