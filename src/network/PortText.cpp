/*
 * Reads a port number from typed text, giving a value from 1 to 65535 or nothing. A leading plus
 * is accepted, so "+80" is 80.
 */
#include "network/PortText.h"

#include "base/Format.h"

namespace PortText {

std::optional<int> read(const QString& text) {
  const QString trimmed = Format::trimBlanks(text);
  qsizetype i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
    negative = trimmed[i] == QLatin1Char('-');
    ++i;
  }
  if (i == trimmed.size()) return std::nullopt;
  // Digits beyond the range stop the reading early: no number can overflow.
  qint64 value = 0;
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    // 65536 marks "too large" and stays so: another digit makes at least 655360, which is set back
    // to 65536.
    if (value > 65535) value = 65536;
  }
  if (negative || value < 1 || value > 65535) return std::nullopt;
  return int(value);
}

}  // namespace PortText
