#pragma once

#include <QList>
#include <QString>

#include <optional>

// Wire records of the live connections, notices and tickets.

// One connection of the running tunnel; id is required and is its identity.
struct ConnItem {
  QString id;
  std::optional<QString> host;
  std::optional<QString> network;
  std::optional<QString> protocol;
  std::optional<QString> process;
  std::optional<QString> route;  // absent: direct
  std::optional<qint64> up;
  std::optional<qint64> down;
  std::optional<qint64> created_at;  // Unix milliseconds
  std::optional<bool> live;

  bool operator==(const ConnItem&) const = default;
};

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

// The answer of the close and ticket-change calls: accepts any JSON value.
struct Done {};
