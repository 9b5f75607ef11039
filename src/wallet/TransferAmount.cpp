#include "wallet/TransferAmount.h"

#include "base/Format.h"
#include "base/L.h"

#include <charconv>
#include <cmath>
#include <string>

namespace TransferAmount {

namespace {

std::optional<double> readUnsigned(const std::string& text) {
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  if (begin == end) return std::nullopt;
  double value = 0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const auto [stop, status] = std::from_chars(begin, end, value, format);
  // A number beyond the range of a double, either way, counts as none: as an
  // amount it would be refused all the same (infinite, or 0 cents).
  if (stop != end || status != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> readNumber(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0x7F) return std::nullopt;
  }
  std::string ascii = text.toStdString();
  bool negative = false;
  if (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) {
    negative = ascii[0] == '-';
    ascii.erase(0, 1);
  }
  const std::optional<double> value = readUnsigned(ascii);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

Check check(const QString& amount, qint64 available) {
  const QString invalid = L::translate("请输入正确的金额");
  const std::optional<double> number = readNumber(Format::trimBlanks(amount));
  // NaN fails the comparison as well.
  if (!number || !(*number > 0) || std::isinf(*number)) return {std::nullopt, invalid};
  const double cents = std::round(*number * 100);
  // 2^63 is exactly representable; everything below it fits a signed 64-bit integer.
  if (!(cents < 9223372036854775808.0)) return {std::nullopt, invalid};
  const auto whole = static_cast<qint64>(cents);
  if (whole < 1) return {std::nullopt, invalid};
  if (whole > available) return {std::nullopt, L::translate("超过可用佣金")};
  return {whole, QString()};
}

}  // namespace TransferAmount
