/*
 * Fills the update record from a JSON object in which no key is required, so an empty object
 * yields a record with all fields empty, and its users must tell an absent value from false or 0.
 */
#include "core/UpdateModels.h"

#include "core/WireJson.h"

namespace Wire {

void read(const Json& value, UpdateInfo& out) {
  const Json& record = object(value);
  optional(record, "current_name", out.current_name);
  optional(record, "current_code", out.current_code);
  optional(record, "available", out.available);
  optional(record, "version_name", out.version_name);
  optional(record, "version_code", out.version_code);
  optional(record, "force", out.force);
  optional(record, "note", out.note);
  optional(record, "sha256_checked", out.sha256_checked);
  optional(record, "state", out.state);
  optional(record, "done", out.done);
  optional(record, "total", out.total);
  optional(record, "error", out.error);
}

}  // namespace Wire
