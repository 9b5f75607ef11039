/*
 * Fills notices, tickets and their messages from JSON and builds the key under which a notice
 * counts as read. Notices and tickets need an id, while a message has no required key.
 */
#include "core/SupportModels.h"

#include "core/WireJson.h"

// Notice 12 updated at 1700 gives "12:1700", and without an update time "12:0". The colon keeps 1
// and 23 apart from 12 and 3.
QString Notice::readKey() const {
  return QString::number(id) + QLatin1Char(':') + QString::number(updated_at.value_or(0));
}

namespace Wire {

void read(const Json& value, Notice& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  optional(record, "title", out.title);
  optional(record, "lines", out.lines);
  optional(record, "content", out.content);
  optional(record, "created_at", out.created_at);
  optional(record, "updated_at", out.updated_at);
}

void read(const Json& value, TicketMessage& out) {
  const Json& record = object(value);
  optional(record, "message", out.message);
  optional(record, "is_me", out.is_me);
  optional(record, "created_at", out.created_at);
}

// An answer without messages leaves that field empty, which is not the same as a conversation
// holding an empty list.
void read(const Json& value, Ticket& out) {
  const Json& record = object(value);
  required(record, "id", out.id);
  optional(record, "subject", out.subject);
  optional(record, "level", out.level);
  optional(record, "closed", out.closed);
  optional(record, "replied", out.replied);
  optional(record, "updated_at", out.updated_at);
  optional(record, "messages", out.messages);
  optional(record, "preview", out.preview);
}

}  // namespace Wire
