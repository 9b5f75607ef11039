#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Wire records of the network pages: the live connections, the core's log,
// the keep-connected and LAN-port settings, the advanced-settings document
// (custom rules, exit chains, LAN sharing) and the read-only rule listing.
// The document is the one record the client reads and writes back whole.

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

struct KeepConnectedState {
  std::optional<bool> supported;
  std::optional<bool> enabled;
};

struct LanCheck {
  std::optional<bool> ok;
  std::optional<QString> error;
};

// One line of the core's log; level, text and at are required.
struct LogLine {
  qint64 level = 0;
  QString text;
  std::optional<QString> source;
  qint64 at = 0;  // Unix milliseconds

  // Decimal at, "-", decimal hash of text: equal for equal time and text.
  QString id() const;
};

struct LogList {
  std::optional<QList<LogLine>> lines;
  std::optional<bool> verbose;
};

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
