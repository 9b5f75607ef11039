#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Wire records of the core's start-up, control, node and traffic answers. Field
// names are the JSON keys; absent optional keys hold no value.

// The start-up handshake.
struct Hello {
  std::optional<QString> version;
  std::optional<QString> tenant_id;
  std::optional<QString> app_name;
  std::optional<QString> slogan;
  std::optional<bool> logged_in;
  std::optional<bool> elevated;
  std::optional<QString> cleared_proxy;
};

// The provider's settings for the tenant.
struct Info {
  std::optional<QString> brand_color;
  std::optional<QString> website;
  std::optional<QString> privacy_url;
  std::optional<QString> terms_url;
  std::optional<QString> support_url;
  std::optional<QString> version_name;
  std::optional<qint64> version_code;
  std::optional<bool> deposit;
};

// The tunnel state; "running" means connected.
struct CoreStatus {
  std::optional<QString> state;
  std::optional<qint64> since;
  std::optional<QString> last_error;
  std::optional<bool> tun;
  std::optional<bool> logged_in;
  std::optional<qint64> clock_skew;

  bool operator==(const CoreStatus&) const = default;
};

// One node; tag is required and is its identity.
struct NodeMeta {
  QString tag;
  std::optional<QString> type;
  std::optional<QString> region;
  std::optional<bool> udp_only;

  bool operator==(const NodeMeta&) const = default;
};

struct NodeList {
  std::optional<QList<NodeMeta>> nodes;
  std::optional<qint64> updated_at;
  std::optional<QString> selected;
  std::optional<QString> mode;
  std::optional<bool> updating;
  std::optional<QString> last_error;
  std::optional<QMap<QString, qint64>> latency;  // ms by node tag; below 1 timed out
  std::optional<bool> testing;
  std::optional<QString> auto_now;
  std::optional<QString> auto_pick;
  std::optional<bool> auto_testing;

  bool operator==(const NodeList&) const = default;
};

// Cumulative byte counters; both required.
struct Traffic {
  qint64 up = 0;
  qint64 down = 0;
};

// Other software that would fight over the network.
struct Conflicts {
  std::optional<QList<QString>> vpn;
  std::optional<QList<QString>> tun;
  std::optional<QList<QString>> apps;
  std::optional<QString> proxy;

  // Another VPN, virtual adapter or system proxy is active; apps alone is not.
  bool any() const;
};

struct SelectResult {
  std::optional<bool> switched;
};
