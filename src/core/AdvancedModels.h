#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The advanced-settings document (custom rules, exit chains, LAN sharing), the
// read-only rule listing and the update state. The document is the one record
// the client reads and writes back whole.

// One custom routing rule. Strict: every key required.
struct CustomRule {
  QString id;    // 32 lower-case hex digits for rules made here
  QString type;  // "DOMAIN-SUFFIX", "DOMAIN" or "IP-CIDR"
  QString value;
  QString target;  // "direct", "proxy" or "block"

  bool operator==(const CustomRule&) const = default;
};

// The outbound proxy of a chain rule. Lenient: each key takes its default when
// absent, null or mistyped.
struct ExitProxy {
  QString name;
  QString type = QStringLiteral("socks5");  // "socks5" or "http"
  QString host;
  QString port = QStringLiteral("1080");  // decimal text, not a number
  bool auth = false;
  QString username;
  QString password;
  bool tls = false;
  QString sni;

  bool operator==(const ExitProxy&) const = default;
};

// Binds node tags to one exit proxy. Lenient; a missing id becomes a fresh
// upper-case hyphenated UUID when decoded.
struct ChainRule {
  QString id;
  QList<QString> entries;
  ExitProxy exit;
  bool enabled = true;

  bool operator==(const ChainRule&) const = default;
};

// The advanced-settings document. Lenient; an array key whose element fails
// takes the empty array as a whole.
struct AdvancedSettings {
  QList<CustomRule> custom_rules;
  bool chain_enabled = false;
  QList<ChainRule> chains;
  bool lan_share = false;
  qint64 lan_port = 7890;

  // The settings object exactly as the core sent it (compact JSON; empty for a
  // document made here). Saving writes the fields above over it, so keys this
  // client does not know, and rules or values it could not read, go back to
  // the core unchanged instead of being deleted.
  QByteArray original;

  // The request body of a save: all five keys, merged over original.
  QByteArray toJson() const;
};

// The answer of the document read. Lenient.
struct AdvancedState {
  AdvancedSettings settings;
  QList<QString> nodes;  // node tags that chain rules can bind
};

// One line of the default rules; identity made fresh on every decode.
struct RuleLine {
  std::optional<QString> type;  // "MATCH" marks the catch-all line
  std::optional<QString> value;
  std::optional<QString> target;
  std::optional<bool> supported;
  QUuid id = QUuid::createUuid();
};

// The rule listing; custom rules are strict, so one incomplete rule fails it.
struct RulesInfo {
  std::optional<QList<CustomRule>> custom;
  std::optional<QList<RuleLine>> default_;  // JSON key "default"
  std::optional<bool> builtin;
};

// Update state of the client.
struct UpdateInfo {
  std::optional<QString> current_name;
  std::optional<qint64> current_code;
  std::optional<bool> available;
  std::optional<QString> version_name;
  std::optional<qint64> version_code;
  std::optional<bool> force;
  std::optional<QString> note;
  std::optional<bool> sha256_checked;
  std::optional<QString> state;  // "downloading", "ready", "failed" or another value
  std::optional<qint64> done;
  std::optional<qint64> total;
  std::optional<QString> error;
};

// The answer of the document write and of the install call: accepts any JSON
// value, null included.
struct AdvancedOK {};
