// The notice and ticket endpoints of CoreClient.
#include "core/CoreClient.h"

CachedRead<QList<Notice>> CoreClient::notices() {
  return CachedRead<QList<Notice>>(QString("/v1/notices"));
}

CachedRead<QList<Ticket>> CoreClient::tickets() {
  return CachedRead<QList<Ticket>>(QString("/v1/tickets"));
}

// The id travels in a POST body, so this read goes through send and not through a CachedRead as
// tickets() does.
QCoro::Task<Ticket> CoreClient::ticket(qint64 id) const {
  return send<Ticket>(QString("POST"), QString("/v1/tickets/get"),
                      QVariantMap{{QString("id"), id}});
}

// The answer is dropped, so the id of the new ticket is not handed back; it has to be found by
// reading tickets() again.
QCoro::Task<> CoreClient::createTicket(QString subject, qint64 level, QString message) const {
  return discard(send<std::optional<Done>>(QString("POST"), QString("/v1/tickets/create"),
                                           QVariantMap{{QString("subject"), subject},
                                                       {QString("level"), level},
                                                       {QString("message"), message}}));
}

// Returns no conversation: the ticket with the new message in it has to be read through ticket().
QCoro::Task<> CoreClient::replyTicket(qint64 id, QString message) const {
  return discard(
      send<std::optional<Done>>(QString("POST"), QString("/v1/tickets/reply"),
                                QVariantMap{{QString("id"), id}, {QString("message"), message}}));
}

// The caller gets only completion, and a Ticket it already holds keeps its old closed value.
QCoro::Task<> CoreClient::closeTicket(qint64 id) const {
  return discard(send<std::optional<Done>>(QString("POST"), QString("/v1/tickets/close"),
                                           QVariantMap{{QString("id"), id}}));
}
