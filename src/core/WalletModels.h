#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Wire records of the invitation, commission, daily-traffic and gift-card
// answers; the shop's strict rules apply.

struct CommissionLog {
  std::optional<qint64> order_amount;  // cents
  std::optional<qint64> get_amount;    // cents
  std::optional<qint64> created_at;

  bool operator==(const CommissionLog&) const = default;
};

struct InviteInfo {
  std::optional<QString> code;
  std::optional<QString> link;
  std::optional<qint64> registered;
  std::optional<qint64> valid;
  std::optional<qint64> pending;    // cents
  std::optional<qint64> rate;       // percent
  std::optional<qint64> available;  // cents
  std::optional<QList<CommissionLog>> logs;
  std::optional<bool> withdraw_open;
  std::optional<QList<QString>> withdraw_methods;

  bool operator==(const InviteInfo&) const = default;
};

// The traffic of one day; every field required.
struct DayTraffic {
  QString date;  // begins with "yyyy-MM"
  qint64 up = 0;
  qint64 down = 0;
};

// What a gift card grants.
struct GiftRewards {
  std::optional<qint64> balance;  // cents
  std::optional<qint64> traffic_bytes;
  std::optional<qint64> expire_days;
  std::optional<qint64> device_limit;
  std::optional<bool> reset_traffic;
  std::optional<QString> plan_name;  // may hold HTML
  std::optional<qint64> plan_days;

  // The (label, value) rows that show the rewards, in their fixed order.
  QList<QPair<QString, QString>> lines() const;
};

struct GiftPreview {
  std::optional<bool> supported;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> type_name;
  std::optional<bool> mystery;
  std::optional<qint64> expires_at;
  std::optional<GiftRewards> rewards;
  std::optional<bool> can_redeem;
  std::optional<QString> reason;
};

struct GiftResult {
  std::optional<QString> name;
  std::optional<GiftRewards> rewards;
  std::optional<QString> message;
};
