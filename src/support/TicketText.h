#pragma once

#include "core/SupportModels.h"

#include <QString>

#include <optional>

// The texts a ticket shows on its card and in its conversation.
namespace TicketText {

// The subject as plain text: line-break tags become line feeds, other tags
// go, six entities are replaced and white space is trimmed at both ends; an
// absent subject gives the empty text. Not translated.
QString subject(const std::optional<QString>& subject);

// "低优先级" for an absent level, 0 or below; "中优先级" for 1; "高优先级" from 2.
// Translated.
QString priority(const std::optional<qint64>& level);

// Only true counts: an absent flag is false.
bool closed(const Ticket& ticket);
bool replied(const Ticket& ticket);
bool mine(const TicketMessage& message);

// "已关闭", else "已回复", else "待回复". Translated.
QString status(const Ticket& ticket);

// The card's one-line preview: absent when the preview holds nothing but white
// space and line breaks; otherwise as it came, every carriage return and line
// feed a blank.
std::optional<QString> preview(const Ticket& ticket);

}  // namespace TicketText
