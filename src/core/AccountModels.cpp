/*
 * Fills the account records from parsed JSON, one read overload for each record. Each takes the
 * value as an object first and then reads key by key into the field of the same name, whose type
 * decides how the key is decoded.
 */
#include "core/AccountModels.h"

#include "core/WireJson.h"

namespace Wire {

void read(const Json& value, Account& out) {
  const Json& record = object(value);
  optional(record, "email", out.email);
  optional(record, "plan_name", out.plan_name);
  optional(record, "has_plan", out.has_plan);
  optional(record, "expired_at", out.expired_at);
  optional(record, "reset_day", out.reset_day);
  optional(record, "used", out.used);
  optional(record, "total", out.total);
  optional(record, "state", out.state);
  optional(record, "balance", out.balance);
  optional(record, "commission", out.commission);
  optional(record, "no_renew", out.no_renew);
  optional(record, "reason", out.reason);
  optional(record, "plan_content", out.plan_content);
}

// A missing key leaves its field without a value, so callers can tell "not said" from false in
// email_verify and invite_force.
void read(const Json& value, GuestConfig& out) {
  const Json& record = object(value);
  optional(record, "tos_url", out.tos_url);
  optional(record, "email_verify", out.email_verify);
  optional(record, "invite_force", out.invite_force);
  optional(record, "email_suffixes", out.email_suffixes);
}

}  // namespace Wire
