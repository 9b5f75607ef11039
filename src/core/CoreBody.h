#pragma once

#include "core/NetworkModels.h"

#include <QByteArray>
#include <QVariantMap>

#include <variant>

// A request body: a JSON object built from a map (texts, integers, booleans,
// numbers, nested lists and maps), or the advanced-settings document.
class CoreBody {
 public:
  CoreBody(QVariantMap object);         // NOLINT: implicit on purpose
  CoreBody(AdvancedSettings document);  // NOLINT: implicit on purpose

  // Compact UTF-8 JSON. Throws std::invalid_argument (not a CoreError) for a
  // value that JSON cannot hold; nothing is sent then.
  QByteArray encode() const;

 private:
  std::variant<QVariantMap, AdvancedSettings> value_;
};
