#pragma once

#include <QString>

#include <limits>
#include <optional>

// Display formatters shared by every page: fixed date patterns in the local
// time zone (Gregorian calendar, ASCII digits whatever the user's locale),
// traffic sizes and rates, prices in cents, typed amounts, node, country and
// protocol names. Stateless apart from two tables built once.
namespace Format {

// "yyyy/MM/dd" of Unix seconds, local time.
QString date(qint64 seconds);
// "yyyy/MM/dd HH:mm" of Unix seconds, local time.
QString dateTime(qint64 seconds);
// "HH:mm:ss" of Unix milliseconds, local time.
QString time(qint64 milliseconds);
// Short list date: empty below 1, "MM/dd HH:mm" within the current year, else
// "yyyy/MM/dd". (The name "short" is taken by the language.)
QString shortDate(qint64 seconds);
// The same; the empty text when absent.
QString shortDate(const std::optional<qint64>& seconds);

// Number of GiB without unit: one decimal below 100 GiB, none from there up.
QString gb(qint64 bytes);
// Size with unit in steps of 1024 up to TB: "1023 B", "1.5 KB", "1 TB".
QString bytes(qint64 bytes);

struct Rate {
  QString value;
  QString unit;
};
// KB/s without decimals below 1 MB/s, else MB/s with one decimal.
Rate rate(double bytesPerSecond);

// Fixed-point text with the given decimals, trailing zeros and point dropped.
QString trimmed(double value, int digits);
// Fixed-point text with the given decimals, like "%.Nf" but independent of the
// C locale.
QString fixed(double value, int digits);

// "¥12" for whole yuan, else "¥12.50"; a negative amount keeps its sign after ¥.
// Only the store's plan cards write prices this way.
QString price(qint64 cents);
// Every other amount: "¥" and yuan with always two decimals ("¥30.00",
// "¥0.05"); a negative amount keeps its sign after ¥ ("¥-0.50"). Exact in cents.
QString money(qint64 cents);
// A typed amount in yuan ("12", "12.5", "¥12.50") to cents; nothing when it is
// not digits with at most two decimals or lies outside 0.01 to 1000000.00.
std::optional<qint64> parseCents(const QString& text);

// A node's name without flag emoji characters and outer blanks.
QString displayName(const QString& name);
// Translated country name of a two-letter code; empty when absent or unknown.
QString region(const std::optional<QString>& code);
// Display name of a protocol type; an unknown type comes back as it is.
QString proto(const std::optional<QString>& type);

// A text from the core, shown among our own: inside a first-strong isolate,
// so that its direction never reorders what stands around it, and with its
// embedding, override and isolate controls shown as "[U+202E]" rather than
// obeyed, so that a value cannot read backwards ("evil" as "live").
QString isolated(const QString& text);

// Spaces and tabs (Unicode blanks), not line breaks.
bool isBlank(QChar c);
QString trimBlanks(const QString& text);

// The number of user-perceived characters (a letter with its combining marks,
// an emoji sequence), counted no further than `limit`: a caller that only
// tells short texts apart never walks a long one to the end.
qsizetype characterCount(const QString& text,
                         qsizetype limit = std::numeric_limits<qsizetype>::max());

}  // namespace Format
