/*
 * Turns a request body into the bytes that are sent. A map is walked recursively: the map and list
 * overloads of toJson pass each element to the QVariant overload, which calls them back for nested
 * values. The settings document skips that walk and encodes itself, because it merges its fields
 * over the JSON it came from.
 */
#include "core/CoreBody.h"

#include "core/WireJson.h"

#include <QMetaType>
#include <QVariantList>

#include <cmath>
#include <stdexcept>

namespace {

using Wire::Json;

// Declared ahead because the map and list overloads below call it and it calls them.
Json toJson(const QVariant& value);

Json toJson(const QVariantMap& map) {
  Json object = Json::object();
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    object[it.key().toStdString()] = toJson(it.value());
  return object;
}

Json toJson(const QVariantList& list) {
  Json array = Json::array();
  for (const QVariant& element : list) array.push_back(toJson(element));
  return array;
}

Json toJson(const QVariant& value) {
  // The stored type decides, not what the value could convert to: the text "12" stays a string and
  // the integer 12 a number.
  switch (value.typeId()) {
    case QMetaType::QString:
      return Wire::write(value.toString());
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return value.toLongLong();
    // Kept apart from the signed types: read as signed, 18446744073709551615 would become -1.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      // JSON has no form for NaN or infinity, so the whole encoding stops here.
      if (!std::isfinite(number))
        throw std::invalid_argument("JSON cannot hold a non-finite number");
      return number;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
      return toJson(value.toList());
    case QMetaType::QVariantMap:
      return toJson(value.toMap());
    case QMetaType::Nullptr:
      return nullptr;
    // An invalid QVariant ends here too, and its type name may be null, hence the fallback text. A
    // caller who wants a JSON null must store a nullptr.
    default:
      throw std::invalid_argument(std::string("JSON cannot hold a value of type ") +
                                  (value.metaType().name() ? value.metaType().name() : "invalid"));
  }
}

}  // namespace

CoreBody::CoreBody(QVariantMap object) : value_(std::move(object)) {}

CoreBody::CoreBody(AdvancedSettings document) : value_(std::move(document)) {}

QByteArray CoreBody::encode() const {
  if (const auto* document = std::get_if<AdvancedSettings>(&value_)) return document->toJson();
  return Wire::dump(toJson(std::get<QVariantMap>(value_)));
}
