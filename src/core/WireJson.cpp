/*
 * Turns reply bytes into typed values, and gives no value when the bytes do not fit. decodeAnswer
 * parses the text, then calls the read overload of its record type. A reader that meets a wrong
 * type throws Mismatch, which is caught here and becomes nullopt, so a half-filled record is never
 * returned. dump goes the other way, from JSON to bytes.
 */
#include "core/WireJson.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Wire {

namespace {

// Deepest nesting of arrays and objects, counted outside strings.
bool withinDepth(const QByteArray& bytes) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : bytes) {
    if (inString) {
      if (escaped) {
        // The character after a backslash is passed over, so an escaped quote does not end the
        // string.
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // 256 open levels pass; the 257th fails at once.
        if (++depth > kMaxDepth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parse(const QByteArray& bytes) {
  if (!withinDepth(bytes)) return std::nullopt;
  Json value = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

QByteArray dump(const Json& value) {
  // With replace, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void read(const Json& value, QString& out) {
  if (!value.is_string()) throw Mismatch{};
  const auto& text = value.get_ref<const std::string&>();
  out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void read(const Json& value, qint64& out) {
  // This test comes first because is_number_integer is true for unsigned values too, and 2^63
  // would then wrap to a negative number.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) throw Mismatch{};
    out = static_cast<qint64>(number);
    return;
  }
  if (value.is_number_integer()) {
    out = value.get<std::int64_t>();
    return;
  }
  if (value.is_number_float()) {
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double kLimit = 9223372036854775808.0;
    const double number = value.get<double>();
    // The range is checked before the cast, which is undefined for a double that qint64 cannot
    // hold.
    if (std::trunc(number) != number || number < -kLimit || number >= kLimit) throw Mismatch{};
    out = static_cast<qint64>(number);
    return;
  }
  throw Mismatch{};
}

void read(const Json& value, double& out) {
  // Whole numbers are accepted too: 5 reads as 5.0.
  if (!value.is_number()) throw Mismatch{};
  out = value.get<double>();
}

void read(const Json& value, bool& out) {
  if (!value.is_boolean()) throw Mismatch{};
  out = value.get<bool>();
}

std::optional<ErrorBody> decodeErrorBody(const QByteArray& bytes) {
  const std::optional<Json> value = parse(bytes);
  if (!value) return std::nullopt;
  try {
    const Json& record = object(*value);
    ErrorBody body;
    // An empty object gives a body without values, while an "error" of 5 gives no body at all.
    optional(record, "error", body.error);
    optional(record, "kind", body.kind);
    return body;
  } catch (const Mismatch&) {
    return std::nullopt;
  }
}

template <class T>
std::optional<T> decodeAnswer(const QByteArray& body) {
  const std::optional<Json> value = parse(body);
  if (!value) return std::nullopt;
  try {
    T decoded;
    read(*value, decoded);
    return decoded;
  } catch (const Mismatch&) {
    return std::nullopt;
  }
}

// The template's definition is visible only here, so a type absent from the list would fail to
// link.
#define YARVO_INSTANTIATE_DECODE(T) template std::optional<T> decodeAnswer<T>(const QByteArray&);
YARVO_CORE_ANSWER_TYPES(YARVO_INSTANTIATE_DECODE)
#undef YARVO_INSTANTIATE_DECODE

}  // namespace Wire
