/*
 * Turns raw numbers, times and codes into display text, and typed amounts back into cents. Dates
 * end in localText, which gives an empty text for an invalid instant; scaled sizes and rates are
 * doubles written by fixed, while amounts of money stay integer cents throughout. The region and
 * protocol tables are built on first use and only read afterwards, so the functions can be called
 * in any order. Region names also pass through L::translate and follow the language in force at
 * the call.
 */
#include "base/Format.h"

#include "base/L.h"

#include <QDateTime>
#include <QHash>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

namespace Format {
namespace {

// Region names are interface texts, translated where they are shown.
const QHash<QString, QString>& regions() {
  // The initialiser runs once, and C++ makes concurrent first calls wait for it. The map keeps the
  // untranslated names because the language can change later; region translates at each call.
  static const QHash<QString, QString> table = [] {
    const struct {
      const char* code;
      const char* name;
    } pairs[] = {
        {"HK", L::key("香港")},       {"TW", L::key("台湾")},     {"JP", L::key("日本")},
        {"SG", L::key("新加坡")},     {"US", L::key("美国")},     {"GB", L::key("英国")},
        {"RU", L::key("俄罗斯")},     {"BR", L::key("巴西")},     {"KR", L::key("韩国")},
        {"DE", L::key("德国")},       {"FR", L::key("法国")},     {"NL", L::key("荷兰")},
        {"CA", L::key("加拿大")},     {"AU", L::key("澳大利亚")}, {"IN", L::key("印度")},
        {"CN", L::key("中国")},       {"TR", L::key("土耳其")},   {"MY", L::key("马来西亚")},
        {"TH", L::key("泰国")},       {"VN", L::key("越南")},     {"PH", L::key("菲律宾")},
        {"ID", L::key("印度尼西亚")}, {"AR", L::key("阿根廷")},
    };
    QHash<QString, QString> map;
    for (const auto& pair : pairs)
      map.insert(QLatin1String(pair.code), QString::fromUtf8(pair.name));
    return map;
  }();
  return table;
}

const QHash<QString, QString>& types() {
  static const QHash<QString, QString> table{
      {QStringLiteral("shadowsocks"), QStringLiteral("Shadowsocks")},
      {QStringLiteral("vmess"), QStringLiteral("VMess")},
      {QStringLiteral("vless"), QStringLiteral("VLESS")},
      {QStringLiteral("trojan"), QStringLiteral("Trojan")},
      {QStringLiteral("hysteria2"), QStringLiteral("Hysteria2")},
      {QStringLiteral("tuic"), QStringLiteral("TUIC")},
      {QStringLiteral("anytls"), QStringLiteral("AnyTLS")},
      {QStringLiteral("socks"), QStringLiteral("SOCKS5")},
      {QStringLiteral("http"), QStringLiteral("HTTP")},
  };
  return table;
}

// QDateTime::toString with a format uses the C locale: ASCII digits and the
// Gregorian calendar whatever the user's settings.
QString localText(const QDateTime& instant, const QString& pattern) {
  if (!instant.isValid()) return QString();
  return instant.toString(pattern);
}

QDateTime fromSeconds(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds);
}

// 100 times 1073741824, the divisor used in gb.
constexpr qint64 kHundredGiB = 107374182400;
const char* const kUnits[] = {"KB", "MB", "GB", "TB"};

}  // namespace

bool isBlank(QChar c) {
  // The space category includes the no-break space U+00A0 and the ideographic space U+3000; a tab
  // is a control character in Unicode and needs its own test.
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString date(qint64 seconds) {
  return localText(fromSeconds(seconds), QStringLiteral("yyyy/MM/dd"));
}

QString dateTime(qint64 seconds) {
  return localText(fromSeconds(seconds), QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString time(qint64 milliseconds) {
  return localText(QDateTime::fromMSecsSinceEpoch(milliseconds), QStringLiteral("HH:mm:ss"));
}

QString shortDate(qint64 seconds) {
  if (seconds < 1) return QString();
  const QDateTime instant = fromSeconds(seconds);
  if (!instant.isValid()) return QString();
  // Both years are local, so the form changes at the user's own New Year: an entry from last
  // December then shows its year and loses its time of day.
  const bool thisYear = instant.date().year() == QDateTime::currentDateTime().date().year();
  return localText(instant,
                   thisYear ? QStringLiteral("MM/dd HH:mm") : QStringLiteral("yyyy/MM/dd"));
}

QString shortDate(const std::optional<qint64>& seconds) {
  if (!seconds) return QString();
  return shortDate(*seconds);
}

QString fixed(double value, int digits) {
  // The integer part of a double has at most 309 digits, so 512 characters also leave room for the
  // sign, the point and a moderate number of decimals. If the text still does not fit, to_chars
  // reports an error and Qt's formatter, which allocates what it needs, takes over.
  char buffer[512];
  const auto result =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, digits);
  if (result.ec != std::errc()) return QString::number(value, 'f', digits);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString trimmed(double value, int digits) {
  QString text = fixed(value, digits);
  // The test for a point protects the zeros of whole numbers: "1.0" shrinks to "1." and then "1",
  // where the loop ends, while "100" is left alone.
  while (text.contains(QLatin1Char('.')) &&
         (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))) {
    text.chop(1);
  }
  return text;
}

QString gb(qint64 bytes) {
  const double value = static_cast<double>(bytes) / 1073741824.0;
  // The choice goes by the byte count, not the rounded value: one byte below 100 GiB reads
  // "100.0", exactly 100 GiB reads "100".
  return fixed(value, bytes < kHundredGiB ? 1 : 0);
}

QString bytes(qint64 bytes) {
  // Negative counts end here too, whatever their size.
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // 1536 bytes become 1.5 and stay at the first unit. The second condition keeps the index inside
  // kUnits, so 2048 TB stays in TB. Rounding comes after the loop, which is why 1048575 bytes read
  // "1024 KB".
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return trimmed(value, 1) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

Rate rate(double bytesPerSecond) {
  // An infinite or NaN rate is shown as 0 KB/s.
  const double value = std::isfinite(bytesPerSecond) ? bytesPerSecond : 0.0;
  if (value < 1048576.0) return Rate{fixed(value / 1024.0, 0), QStringLiteral("KB/s")};
  return Rate{fixed(value / 1048576.0, 1), QStringLiteral("MB/s")};
}

namespace {

// "¥", the sign, the whole yuan and, unless dropped, two decimals. The
// magnitude is taken in unsigned arithmetic so that the lowest value works.
QString yuanText(qint64 cents, bool dropZeroCents) {
  const bool negative = cents < 0;
  const quint64 magnitude =
      negative ? quint64(0) - static_cast<quint64>(cents) : static_cast<quint64>(cents);
  QString text = QStringLiteral("¥");
  if (negative) text += QLatin1Char('-');
  text += QString::number(magnitude / 100);
  const quint64 rest = magnitude % 100;
  if (rest != 0 || !dropZeroCents) {
    // Padding to two digits keeps 5 cents as ".05"; unpadded it would read as fifty.
    text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
  }
  return text;
}

}  // namespace

QString price(qint64 cents) { return yuanText(cents, true); }

QString money(qint64 cents) { return yuanText(cents, false); }

std::optional<qint64> parseCents(const QString& text) {
  QString rest = trimBlanks(text);
  // The half-width and the full-width yen sign are both removed. Blanks were trimmed before this,
  // so one between the sign and the digits remains and the text is refused below.
  rest.remove(QChar(0x00A5));
  rest.remove(QChar(0xFFE5));
  if (rest.isEmpty()) return std::nullopt;
  const qsizetype point = rest.indexOf(QLatin1Char('.'));
  const QStringView whole = point < 0 ? QStringView(rest) : QStringView(rest).left(point);
  const QStringView decimals = point < 0 ? QStringView() : QStringView(rest).mid(point + 1);
  auto asciiDigits = [](QStringView part) {
    for (QChar c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
  };
  // Digits are required on both sides of a point: ".5" and "12." are refused.
  if (whole.isEmpty() || !asciiDigits(whole)) return std::nullopt;
  if (point >= 0 && (decimals.isEmpty() || decimals.size() > 2 || !asciiDigits(decimals))) {
    return std::nullopt;
  }
  // The largest accepted amount has seven digits of yuan; more significant
  // digits are out of range, however many there are.
  qsizetype first = 0;
  while (first < whole.size() - 1 && whole[first] == QLatin1Char('0')) ++first;
  // The loop stops before the last digit, so "007" becomes "7" and "000" still keeps one "0" to
  // convert.
  const QStringView significant = whole.mid(first);
  if (significant.size() > 7) return std::nullopt;
  // Seven digits at most give 999999900 here, far from overflowing.
  qint64 cents = significant.toLongLong() * 100;
  // A single decimal counts tenths: "12.5" gives 1200 + 50 = 1250 cents.
  if (decimals.size() == 1) cents += decimals.toLongLong() * 10;
  if (decimals.size() == 2) cents += decimals.toLongLong();
  if (cents < 1 || cents > 100000000) return std::nullopt;
  return cents;
}

QString displayName(const QString& name) {
  std::u32string kept;
  // Walks code points, not QChars: the regional indicators that make up flags take two UTF-16
  // units each. Trimming comes last because removing a leading flag exposes the blank behind it.
  for (const char32_t c : name.toStdU32String()) {
    if (c == 0xFE0F || (c >= 0x1F1E6 && c <= 0x1F1FF)) continue;
    kept.push_back(c);
  }
  return trimBlanks(QString::fromStdU32String(kept));
}

QString isolated(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QChar(0x2068);  // FIRST STRONG ISOLATE
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // An embedded U+2069 left as it is would close the isolate early and let the rest of the text
    // act on its surroundings.
    const bool control = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    if (control) {
      out += QStringLiteral("[U+") + QString::number(u, 16).toUpper() + QLatin1Char(']');
    } else {
      out += c;
    }
  }
  out += QChar(0x2069);  // POP DIRECTIONAL ISOLATE
  return out;
}

QString region(const std::optional<QString>& code) {
  if (!code) return QString();
  // The table's keys are upper case, so "hk" and "HK" find the same entry.
  const auto name = regions().constFind(code->toUpper());
  if (name == regions().cend()) return QString();
  return L::translate(*name);
}

QString proto(const std::optional<QString>& type) {
  if (!type) return QString();
  return types().value(*type, *type);
}

namespace {

// Below U+0300 no character joins the next one but CR with LF: no extending
// mark, joiner, prepended or spacing mark lies there. Such a text, the
// usual name, is counted without loading the break rules.
std::optional<qsizetype> simpleCharacterCount(const QString& text, qsizetype limit) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size() && count < limit; ++i) {
    const char16_t unit = text.at(i).unicode();
    // An absent result means undecided, not zero, and sends the caller to the break rules. If the
    // limit is reached first, the count already stands, whatever follows.
    if (unit >= 0x300) return std::nullopt;
    if (unit == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    ++count;
  }
  return count;
}

}  // namespace

qsizetype characterCount(const QString& text, qsizetype limit) {
  if (text.isEmpty() || limit <= 0) return 0;
  if (const std::optional<qsizetype> simple = simpleCharacterCount(text, limit)) return *simple;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without break rules the count falls back to UTF-16 units, which can count one perceived
  // character several times.
  if (U_FAILURE(status) || !breaks) return std::min(text.size(), limit);
  // Reads the text where it lies: a long text is not copied to be counted.
  const icu::UnicodeString input(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                 static_cast<int32_t>(text.size()));
  // The iterator reads through input into text's own buffer, so both must stay alive and unchanged
  // until the loop below ends.
  breaks->setText(input);
  qsizetype count = 0;
  breaks->first();
  while (count < limit && breaks->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

}  // namespace Format
