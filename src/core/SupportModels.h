#pragma once

#include <QList>
#include <QString>

#include <optional>

// Wire records of the notices and tickets.

// One notice of the provider; id is required.
struct Notice {
  qint64 id = 0;
  std::optional<QString> title;
  std::optional<QList<QString>> lines;
  std::optional<QString> content;  // panel HTML
  std::optional<qint64> created_at;
  std::optional<qint64> updated_at;

  // "<id>:<updated_at or 0>": editing a notice makes it unread again.
  QString readKey() const;

  bool operator==(const Notice&) const = default;
};

struct TicketMessage {
  std::optional<QString> message;
  std::optional<bool> is_me;
  std::optional<qint64> created_at;

  bool operator==(const TicketMessage&) const = default;
};

// One support ticket; id is required. The single-ticket answer carries messages.
struct Ticket {
  qint64 id = 0;
  std::optional<QString> subject;
  std::optional<qint64> level;
  std::optional<bool> closed;
  std::optional<bool> replied;
  std::optional<qint64> updated_at;
  std::optional<QList<TicketMessage>> messages;
  std::optional<QString> preview;

  // The ticket list redraws only when an answer differs from what it shows.
  bool operator==(const Ticket&) const = default;
};
