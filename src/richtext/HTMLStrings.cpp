/*
 * Scans and converts text for the renderer without ever throwing on malformed input: the trimmers
 * and the collapser return a string, and the parsers and the matcher return an absent value when
 * the text does not fit. Whitespace is decided in one place, so trimming, collapsing and tag
 * detection agree on it. The functions can be called in any order; the only state kept between
 * calls is a per-thread cache of compiled patterns.
 */
#include "richtext/HTMLStrings.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace HTMLStrings {

bool isWhitespace(QChar c) {
  return c.isSpace();
}

QString trimmingLeading(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && isWhitespace(s[i])) ++i;
  // Untouched text is returned as is, sharing its buffer instead of copying it.
  return i == 0 ? s : s.mid(i);
}

QString trimmingTrailing(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && isWhitespace(s[n - 1])) --n;
  return n == s.size() ? s : s.left(n);
}

// The ends are not trimmed: "  a \n b " becomes " a b ".
QString collapseWhitespace(const QString& s) {
  QString out;
  out.reserve(s.size());
  bool inSpace = false;
  for (const QChar c : s) {
    if (isWhitespace(c)) {
      if (!inSpace) out.append(u' ');
      inSpace = true;
    } else {
      out.append(c);
      inSpace = false;
    }
  }
  return out;
}

static bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool hasTag(const QString& s) {
  // Bounding the scan by the last ">" rejects any "<" with none after it; "1 < 2 > 0" also fails,
  // since a digit follows.
  const qsizetype lastGt = s.lastIndexOf(u'>');
  if (lastGt < 0) return false;
  for (qsizetype i = s.indexOf(u'<'); i >= 0 && i < lastGt; i = s.indexOf(u'<', i + 1)) {
    qsizetype j = i + 1;
    while (j < lastGt && isWhitespace(s[j])) ++j;
    if (j < lastGt && s[j] == u'/') ++j;
    while (j < lastGt && isWhitespace(s[j])) ++j;
    if (j < lastGt && isAsciiLetter(s[j])) return true;
  }
  return false;
}

// ASCII only, unlike QChar::isDigit, which takes other scripts' digits too.
static bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

std::optional<double> toNumber(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  // Counts digits on both sides of the point, so ".5" passes and "." does not.
  qsizetype digits = 0;
  while (i < n && isDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype exp = 0;
    while (i < n && isDigit(s[i])) ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  // Leftover characters reject the whole text: "12px" stops at 2 of 4.
  if (i != n) return std::nullopt;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<qint64> toInteger(const QString& s) {
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  if (i == s.size()) return std::nullopt;
  for (qsizetype j = i; j < s.size(); ++j)
    if (!isDigit(s[j])) return std::nullopt;
  bool ok = false;
  const qint64 v = s.toLongLong(&ok);
  // The digits are already checked, so this catches values outside 64 bits, such as
  // 9223372036854775808.
  if (!ok) return std::nullopt;
  return v;
}

std::optional<QStringList> firstMatch(const QString& s, const QString& pattern) {
  // Patterns are few and fixed; compile each once.
  thread_local QHash<QString, QRegularExpression> compiled;
  // The cache is keyed by pattern text and never evicted, so patterns built from input would make
  // it grow.
  auto it = compiled.find(pattern);
  if (it == compiled.end())
    it = compiled.insert(pattern,
                         QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
  if (!it->isValid()) return std::nullopt;
  const QRegularExpressionMatch m = it->match(s);
  if (!m.hasMatch()) return std::nullopt;
  QStringList groups;
  for (int g = 0; g <= it->captureCount(); ++g) groups.append(m.captured(g));
  return groups;
}

}  // namespace HTMLStrings
