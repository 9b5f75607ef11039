/*
 * Decodes the start-up, control, node and traffic answers, and judges whether a Conflicts record
 * amounts to a conflict. Each read overload takes the value as an object and fills one record key
 * by key. Keys read with required are those the record has no meaning without; the others leave
 * their field without a value when absent. NodeList holds NodeMeta records, so a change to how a
 * node is read also changes how node lists are read.
 */
#include "core/ControlModels.h"

#include "core/WireJson.h"

// An absent field and an empty one count alike. With vpn an empty list, tun absent, proxy an empty
// text and one name in apps, the result is false; one name in vpn makes it true.
bool Conflicts::any() const {
  // Generic because vpn and tun are lists while proxy is a text. The presence test has to come
  // first: an optional without a value must not be dereferenced.
  const auto filled = [](const auto& field) { return field && !field->isEmpty(); };
  return filled(vpn) || filled(tun) || filled(proxy);
}

namespace Wire {

void read(const Json& value, Hello& out) {
  const Json& record = object(value);
  optional(record, "version", out.version);
  optional(record, "tenant_id", out.tenant_id);
  optional(record, "app_name", out.app_name);
  optional(record, "slogan", out.slogan);
  optional(record, "logged_in", out.logged_in);
  optional(record, "elevated", out.elevated);
  optional(record, "cleared_proxy", out.cleared_proxy);
}

void read(const Json& value, Info& out) {
  const Json& record = object(value);
  optional(record, "brand_color", out.brand_color);
  optional(record, "website", out.website);
  optional(record, "privacy_url", out.privacy_url);
  optional(record, "terms_url", out.terms_url);
  optional(record, "support_url", out.support_url);
  optional(record, "version_name", out.version_name);
  optional(record, "version_code", out.version_code);
  optional(record, "deposit", out.deposit);
}

void read(const Json& value, CoreStatus& out) {
  const Json& record = object(value);
  optional(record, "state", out.state);
  optional(record, "since", out.since);
  optional(record, "last_error", out.last_error);
  optional(record, "tun", out.tun);
  optional(record, "logged_in", out.logged_in);
  optional(record, "clock_skew", out.clock_skew);
}

// The tag is required because latency is keyed by it and selectNode sends a node by a single text.
void read(const Json& value, NodeMeta& out) {
  const Json& record = object(value);
  required(record, "tag", out.tag);
  optional(record, "type", out.type);
  optional(record, "region", out.region);
  optional(record, "udp_only", out.udp_only);
}

// No key is required, so a partial object, such as the members kept from a skimmed reply, can
// still be read; nodes and latency then hold no value.
void read(const Json& value, NodeList& out) {
  const Json& record = object(value);
  optional(record, "nodes", out.nodes);
  optional(record, "updated_at", out.updated_at);
  optional(record, "selected", out.selected);
  optional(record, "mode", out.mode);
  optional(record, "updating", out.updating);
  optional(record, "last_error", out.last_error);
  optional(record, "latency", out.latency);
  optional(record, "testing", out.testing);
  optional(record, "auto_now", out.auto_now);
  optional(record, "auto_pick", out.auto_pick);
  optional(record, "auto_testing", out.auto_testing);
}

// Both are required because their fields start at 0. If a missing "up" were let through after a
// reading of 5000, the running total would seem to fall by 5000.
void read(const Json& value, Traffic& out) {
  const Json& record = object(value);
  required(record, "up", out.up);
  required(record, "down", out.down);
}

void read(const Json& value, Conflicts& out) {
  const Json& record = object(value);
  optional(record, "vpn", out.vpn);
  optional(record, "tun", out.tun);
  optional(record, "apps", out.apps);
  optional(record, "proxy", out.proxy);
}

// A missing key stays distinct from false here; switchedOf is what merges the two.
void read(const Json& value, SelectResult& out) {
  optional(object(value), "switched", out.switched);
}

}  // namespace Wire
