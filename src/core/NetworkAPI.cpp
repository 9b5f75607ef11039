// The endpoints of the network pages: live connections, the core's log, the
// connection settings, the advanced-settings document and the rule listing.
#include "core/CoreClient.h"

// An answer of null gives no value, which the caller can tell from an empty list.
QCoro::Task<std::optional<QList<ConnItem>>> CoreClient::connections() const {
  return send<std::optional<QList<ConnItem>>>(QString("GET"), QString("/v1/connections"));
}

QCoro::Task<> CoreClient::closeConnection(QString id) const {
  return discard(send<std::optional<Done>>(QString("POST"), QString("/v1/connections/close"),
                                           QVariantMap{{QString("id"), id}}));
}

// The answer is decoded as the same state keepConnected() reads, so the caller can take it over
// without asking again.
QCoro::Task<KeepConnectedState> CoreClient::setKeepConnected(bool enabled) const {
  return send<KeepConnectedState>(QString("POST"), QString("/v1/keep-connected"),
                                  QVariantMap{{QString("enabled"), enabled}});
}

// The port goes into the query in decimal as given; its range is not checked here.
QCoro::Task<LanCheck> CoreClient::checkLanPort(qint64 port) const {
  return send<LanCheck>(QString("GET"), QString("/v1/lan/check?port=") + QString::number(port));
}

// The optional lets an answer of null pass, and the caller learns only that the call finished or
// failed.
QCoro::Task<> CoreClient::setVerbose(bool on) const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/logs/verbose"),
                                              QVariantMap{{QString("on"), on}}));
}

// The log is plain text, so the reply is taken raw instead of decoded by send(), and the status
// has to be checked here. Bytes that are not valid UTF-8 become replacement characters.
QCoro::Task<QString> CoreClient::exportLogs() const {
  const CoreReply reply = co_await raw(QString("GET"), QString("/v1/logs/export"));
  // An error answer is no log: copying it would report a failure as success.
  if (reply.status != 200) throw errorFor(reply);
  co_return QString::fromUtf8(reply.body);
}

QCoro::Task<KeepConnectedState> CoreClient::keepConnected() const {
  return send<KeepConnectedState>(QString("GET"), QString("/v1/keep-connected"));
}

QCoro::Task<LogList> CoreClient::logs() const {
  return send<LogList>(QString("GET"), QString("/v1/logs"));
}

QCoro::Task<> CoreClient::clearLogs() const {
  return discard(send<std::optional<Ignored>>(QString("POST"), QString("/v1/logs/clear")));
}

QCoro::Task<AdvancedState> CoreClient::advanced() const {
  return send<AdvancedState>(QString("GET"), QString("/v1/advanced"));
}

// Pass an edited copy of the settings advanced() returned: their original holds the core's own
// text, which toJson() lays the edits over. With an empty original, keys this client does not know
// are not sent back.
QCoro::Task<> CoreClient::saveAdvanced(AdvancedSettings settings) const {
  return discard(
      send<AdvancedOK>(QString("POST"), QString("/v1/advanced"), CoreBody(std::move(settings))));
}

QCoro::Task<RulesInfo> CoreClient::rules() const {
  return send<RulesInfo>(QString("GET"), QString("/v1/rules"));
}
