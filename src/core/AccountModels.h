#pragma once

#include <QList>
#include <QString>

#include <optional>

// Wire records of the account answers; every key optional.

// The signed-in user's account and plan. state is "none", "ok", "expired" or
// "exhausted" (any other text is carried unchanged).
struct Account {
  std::optional<QString> email;
  std::optional<QString> plan_name;
  std::optional<bool> has_plan;
  std::optional<qint64> expired_at;  // Unix seconds; absent or below 1: never expires
  std::optional<qint64> reset_day;   // days until the traffic reset; negative: never
  std::optional<qint64> used;        // bytes
  std::optional<qint64> total;       // bytes
  std::optional<QString> state;
  std::optional<qint64> balance;     // cents
  std::optional<qint64> commission;  // cents
  std::optional<bool> no_renew;
  std::optional<QString> reason;
  std::optional<QString> plan_content;  // panel HTML
};

// The provider's registration options.
struct GuestConfig {
  std::optional<QString> tos_url;
  std::optional<bool> email_verify;
  std::optional<bool> invite_force;
  std::optional<QList<QString>> email_suffixes;
};
