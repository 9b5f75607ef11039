#include "support/TicketText.h"

#include "base/L.h"
#include "core/HTMLText.h"

namespace TicketText {

QString subject(const std::optional<QString>& subject) {
  return subject ? HTMLText::plain(*subject) : QString();
}

QString priority(const std::optional<qint64>& level) {
  const qint64 value = level.value_or(0);
  if (value <= 0) return L::translate(QStringLiteral("低优先级"));
  if (value == 1) return L::translate(QStringLiteral("中优先级"));
  return L::translate(QStringLiteral("高优先级"));
}

bool closed(const Ticket& ticket) {
  return ticket.closed.value_or(false);
}

bool replied(const Ticket& ticket) {
  return ticket.replied.value_or(false);
}

bool mine(const TicketMessage& message) {
  return message.is_me.value_or(false);
}

QString status(const Ticket& ticket) {
  if (closed(ticket)) return L::translate(QStringLiteral("已关闭"));
  if (replied(ticket)) return L::translate(QStringLiteral("已回复"));
  return L::translate(QStringLiteral("待回复"));
}

std::optional<QString> preview(const Ticket& ticket) {
  if (!ticket.preview || ticket.preview->trimmed().isEmpty()) return std::nullopt;
  QString line = *ticket.preview;
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

}  // namespace TicketText
