/*
 * Turns pieces of an HTML subset into plain values: decoded text, colours, absolute links, one
 * styled line or plain text. The functions keep no state between calls apart from two lookup
 * tables, each built on first use. Input that cannot be understood gives an empty optional or
 * stays in the text as written. plain() chains the local strippers with decode(), and their order
 * matters; inlineText() leaves the parsing to HTMLRenderer and joins the runs it produces.
 */
#include "richtext/HTML.h"

#include "base/Hex.h"
#include "richtext/HTMLRenderer.h"
#include "richtext/HTMLStrings.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <vector>

using namespace HTMLStrings;

namespace {

// The keys are lower case because reference() lowers the name before the lookup; a key with a
// capital would never be found. The three width-specific spaces map to an ordinary space.
const QHash<QString, QString>& named() {
  static const QHash<QString, QString> table = [] {
    const std::pair<const char*, char32_t> entries[] = {
        {"amp", 0x26},     {"lt", 0x3C},      {"gt", 0x3E},       {"quot", 0x22},
        {"apos", 0x27},    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},
        {"trade", 0x2122}, {"middot", 0xB7},  {"hellip", 0x2026}, {"mdash", 0x2014},
        {"ndash", 0x2013}, {"yen", 0xA5},     {"times", 0xD7},    {"divide", 0xF7},
        {"laquo", 0xAB},   {"raquo", 0xBB},   {"ldquo", 0x201C},  {"rdquo", 0x201D},
        {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"bull", 0x2022},   {"rarr", 0x2192},
        {"larr", 0x2190},  {"uarr", 0x2191},  {"darr", 0x2193},   {"deg", 0xB0},
        {"plusmn", 0xB1},  {"sect", 0xA7},    {"para", 0xB6},     {"euro", 0x20AC},
        {"pound", 0xA3},   {"cent", 0xA2},    {"ensp", 0x20},     {"emsp", 0x20},
        {"thinsp", 0x20},  {"check", 0x2713}, {"hearts", 0x2665}, {"star", 0x2606},
        {"zwj", 0x200D},   {"zwnj", 0x200C},
    };
    QHash<QString, QString> t;
    for (const auto& [name, code] : entries)
      t.insert(QString::fromLatin1(name), QString(QChar(code)));
    return t;
  }();
  return table;
}

// Each value is 0xRRGGBB. Keys must be lower case, since color() lowers its input first.
const QHash<QString, quint32>& colorNames() {
  static const QHash<QString, quint32> table = [] {
    const std::pair<const char*, quint32> entries[] = {
        {"black", 0x000000},       {"white", 0xFFFFFF},      {"red", 0xFF0000},
        {"green", 0x008000},       {"blue", 0x0000FF},       {"yellow", 0xFFFF00},
        {"orange", 0xFFA500},      {"purple", 0x800080},     {"gray", 0x808080},
        {"grey", 0x808080},        {"silver", 0xC0C0C0},     {"pink", 0xFFC0CB},
        {"brown", 0xA52A2A},       {"cyan", 0x00FFFF},       {"aqua", 0x00FFFF},
        {"magenta", 0xFF00FF},     {"fuchsia", 0xFF00FF},    {"navy", 0x000080},
        {"teal", 0x008080},        {"maroon", 0x800000},     {"olive", 0x808000},
        {"lime", 0x00FF00},        {"gold", 0xFFD700},       {"crimson", 0xDC143C},
        {"darkred", 0x8B0000},     {"darkgreen", 0x006400},  {"darkblue", 0x00008B},
        {"orangered", 0xFF4500},   {"tomato", 0xFF6347},     {"coral", 0xFF7F50},
        {"salmon", 0xFA8072},      {"indigo", 0x4B0082},     {"violet", 0xEE82EE},
        {"skyblue", 0x87CEEB},     {"royalblue", 0x4169E1},  {"dodgerblue", 0x1E90FF},
        {"steelblue", 0x4682B4},   {"darkgray", 0xA9A9A9},   {"darkgrey", 0xA9A9A9},
        {"lightgray", 0xD3D3D3},   {"lightgrey", 0xD3D3D3},  {"dimgray", 0x696969},
        {"dimgrey", 0x696969},     {"whitesmoke", 0xF5F5F5}, {"seagreen", 0x2E8B57},
        {"forestgreen", 0x228B22}, {"limegreen", 0x32CD32},  {"darkorange", 0xFF8C00},
        {"firebrick", 0xB22222},   {"deeppink", 0xFF1493},   {"hotpink", 0xFF69B4},
        {"khaki", 0xF0E68C},       {"beige", 0xF5F5DC},      {"ivory", 0xFFFFF0},
        {"lavender", 0xE6E6FA},    {"lightblue", 0xADD8E6},  {"lightgreen", 0x90EE90},
        {"lightyellow", 0xFFFFE0}, {"lightpink", 0xFFB6C1},  {"chocolate", 0xD2691E},
        {"slategray", 0x708090},   {"slategrey", 0x708090},  {"midnightblue", 0x191970},
        {"darkviolet", 0x9400D3},
    };
    QHash<QString, quint32> t;
    for (const auto& [name, rgb] : entries) t.insert(QString::fromLatin1(name), rgb);
    return t;
  }();
  return table;
}

// An unsigned 32-bit number in the radix (10 or 16); an optional "+" first.
std::optional<quint32> parseUInt32(QStringView s, int radix) {
  if (s.startsWith(u'+')) s = s.mid(1);
  if (s.isEmpty()) return std::nullopt;
  quint64 v = 0;
  for (const QChar c : s) {
    const int d = Hex::digit(c);
    // Rejects both characters that are no digits and digits too large for the radix, such as "a"
    // in a decimal number.
    if (d < 0 || d >= radix) return std::nullopt;
    v = v * radix + d;
    // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits however long the input is. In radix 16 "ff" gives 15, then 15 * 16 +
    // 15 = 255.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<quint32>(v);
}

// Surrogates (0xD800 to 0xDFFF) and values past 0x10FFFF are no characters, so a reference to one
// stays as written.
bool isScalar(quint32 v) {
  return v < 0x110000 && (v < 0xD800 || v > 0xDFFF);
}

// Takes the text between "&" and ";". "#65" and "#x41" both give "A", a bare "#" has no digits and
// fails, and names match in any case.
std::optional<QString> reference(const QString& name) {
  if (name.startsWith(u'#')) {
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const auto v = parseUInt32(QStringView(name).mid(hex ? 2 : 1), hex ? 16 : 10);
    if (!v || !isScalar(*v)) return std::nullopt;
    const char32_t code = *v;
    // Makes a surrogate pair for codes above 0xFFFF, so the result may be two QChars long.
    return QString::fromUcs4(&code, 1);
  }
  const auto it = named().constFind(name.toLower());
  if (it == named().constEnd()) return std::nullopt;
  return *it;
}

bool startsWithHttp(const QString& s) {
  return s.startsWith(u"http://", Qt::CaseInsensitive) ||
         s.startsWith(u"https://", Qt::CaseInsensitive);
}

// True when a letter is followed by letters, digits, "+", "." or "-" up to a colon. "mailto:x" has
// a scheme; "a/b:c" has none, because the slash comes before the colon.
bool startsWithScheme(const QString& s) {
  if (s.isEmpty()) return false;
  const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!letter(s[0])) return false;
  for (qsizetype i = 1; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u':') return true;
    if (!(letter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-'))
      return false;
  }
  return false;
}

bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

bool isLineEnd(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 ||
         u == 0x2029;
}

// Removes every element of script, style, head or title that opens and closes on
// one line, leaving one space; the first matching end tag ends the element.
QString dropHiddenElements(const QString& s) {
  static const QString names[] = {QStringLiteral("script"), QStringLiteral("style"),
                                  QStringLiteral("head"), QStringLiteral("title")};
  // A failed search for an end tag of a name stays failed up to the end of its
  // line; remembering that keeps long hostile lines linear.
  qsizetype failedUntil[4] = {-1, -1, -1, -1};
  QString out;
  // End of the part of s already dealt with: text before it is in out or was removed.
  qsizetype copied = 0;
  qsizetype i = s.indexOf(u'<');
  while (i >= 0) {
    qsizetype matchEnd = -1;
    for (int n = 0; n < 4 && matchEnd < 0; ++n) {
      const QString& name = names[n];
      if (QStringView(s).mid(i + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
      const qsizetype after = i + 1 + name.size();
      // The name must end here, or "<header>" would be taken for "head".
      if (after < s.size() && isWordChar(s[after])) continue;
      if (i < failedUntil[n]) continue;
      qsizetype lineEnd = after;
      qsizetype j = after;
      for (; j < s.size() && !isLineEnd(s[j]); ++j) {
        if (s[j] != u'<' || j + 1 >= s.size() || s[j + 1] != u'/') continue;
        if (QStringView(s).mid(j + 2, name.size()).compare(name, Qt::CaseInsensitive) != 0)
          continue;
        // White space, line breaks included, may stand between the name and the ">" of the end
        // tag.
        qsizetype k = j + 2 + name.size();
        while (k < s.size() && s[k].isSpace()) ++k;
        if (k < s.size() && s[k] == u'>') {
          matchEnd = k + 1;
          break;
        }
      }
      // Without a match the loop stopped at the line's end or the text's end, which is how far the
      // failure holds.
      lineEnd = j;
      if (matchEnd < 0) failedUntil[n] = lineEnd;
    }
    if (matchEnd >= 0) {
      out.append(QStringView(s).mid(copied, i - copied));
      // The space keeps the neighbours apart: "a<style>x</style>b" becomes "a b".
      out.append(u' ');
      copied = matchEnd;
      i = s.indexOf(u'<', matchEnd);
    } else {
      i = s.indexOf(u'<', i + 1);
    }
  }
  // A match always ends past position 0, so 0 means nothing was removed.
  if (copied == 0) return s;
  out.append(QStringView(s).mid(copied));
  return out;
}

// Every "<" up to the next ">" becomes one space.
QString dropTags(const QString& s) {
  QString out;
  out.reserve(s.size());
  qsizetype pos = 0;
  while (pos < s.size()) {
    const qsizetype lt = s.indexOf(u'<', pos);
    if (lt < 0) break;
    const qsizetype gt = s.indexOf(u'>', lt + 1);
    // A "<" that is never closed is ordinary text: "1 < 2" comes out unchanged through the final
    // append.
    if (gt < 0) break;
    out.append(QStringView(s).mid(pos, lt - pos));
    out.append(u' ');
    pos = gt + 1;
  }
  out.append(QStringView(s).mid(pos));
  return out;
}

}  // namespace

namespace HTML {

// Works on grapheme clusters, not single QChars: an "&" or ";" that carries a combining mark is a
// different character and does not delimit a reference.
QString decode(const QString& text) {
  if (!text.contains(u'&')) return text;
  std::vector<qsizetype> bounds;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  // Collects the cluster edges, so cluster k runs from bounds[k] to bounds[k + 1]. The finder
  // returns -1 after the last edge, which ends the loop.
  for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary()) bounds.push_back(p);
  if (bounds.back() != text.size()) bounds.push_back(text.size());
  const qsizetype count = static_cast<qsizetype>(bounds.size()) - 1;
  const auto is = [&](qsizetype k, QChar c) {
    return bounds[k + 1] - bounds[k] == 1 && text[bounds[k]] == c;
  };

  QString out;
  out.reserve(text.size());
  qsizetype k = 0;
  while (k < count) {
    if (!is(k, u'&')) {
      out.append(QStringView(text).mid(bounds[k], bounds[k + 1] - bounds[k]));
      ++k;
      continue;
    }
    qsizetype semi = -1;
    // The ";" may be at most 11 clusters after the "&", leaving room for a name of up to 10. The
    // limit also keeps text full of stray "&" from being scanned to its end each time.
    for (qsizetype j = k + 1; j < count && j < k + 12; ++j) {
      if (is(j, u';')) {
        semi = j;
        break;
      }
    }
    if (semi >= 0) {
      const QString name = text.mid(bounds[k + 1], bounds[semi] - bounds[k + 1]);
      if (const auto rep = reference(name)) {
        out.append(*rep);
        // Continues after the ";", so the replacement is not read again: "&amp;lt;" becomes
        // "&lt;", not "<".
        k = semi + 1;
        continue;
      }
    }
    // Only the "&" is consumed, so a reference starting right after it is still found: in "&&amp;"
    // the first try reads the name "&amp" and fails, the second succeeds, giving "&&".
    out.append(u'&');
    ++k;
  }
  return out;
}

// Tries rgb()/rgba(), "transparent", the names and "#" digits in turn, after trimming and lowering
// the text.
std::optional<QColor> color(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString t = trimBlanks(*text).toLower();
  if (t.isEmpty()) return std::nullopt;

  if (const auto g = firstMatch(
          t, QStringLiteral(
                 R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)$)"))) {
    // Values above 255 are cut to 255; a number too long for 64 bits does not convert and gives 0.
    const auto component = [](const QString& s) {
      bool ok = false;
      const qint64 v = s.toLongLong(&ok);
      return ok ? static_cast<int>(std::clamp<qint64>(v, 0, 255)) : 0;
    };
    double alpha = 1;
    if (!(*g)[4].isEmpty()) {
      bool ok = false;
      const double a = (*g)[4].toDouble(&ok);
      // The pattern also lets through text such as "1.2.3", which is no number and counts as
      // opaque; a value such as 1.5 is cut to 1.
      alpha = (ok && std::isfinite(a)) ? std::clamp(a, 0.0, 1.0) : 1.0;
    }
    QColor c(component((*g)[1]), component((*g)[2]), component((*g)[3]));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
  }
  if (t == u"transparent") return QColor(0, 0, 0, 0);
  if (const auto it = colorNames().constFind(t); it != colorNames().constEnd())
    return QColor((*it >> 16) & 0xFF, (*it >> 8) & 0xFF, *it & 0xFF);
  if (t.startsWith(u'#')) {
    QString digits = t.mid(1);
    if (digits.size() == 3) {
      // Each digit is doubled: "#f80" becomes "ff8800", that is 255, 136, 0.
      const QChar d[] = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
      digits = QString(d, 6);
    }
    const auto v = parseUInt32(digits, 16);
    // parseUInt32 accepts a leading "+", which has no place in a colour and would be counted as
    // one of the digits below.
    if (!v || digits.startsWith(u'+')) return std::nullopt;
    if (digits.size() == 6) return QColor((*v >> 16) & 0xFF, (*v >> 8) & 0xFF, *v & 0xFF);
    // Alpha comes first here: "#80ff0000" is red with alpha 128.
    if (digits.size() == 8)
      return QColor((*v >> 16) & 0xFF, (*v >> 8) & 0xFF, *v & 0xFF, (*v >> 24) & 0xFF);
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> resolve(const std::optional<QString>& link,
                               const std::optional<QString>& base) {
  if (!link) return std::nullopt;
  const QString t = trimBlanks(*link);
  if (t.isEmpty()) return std::nullopt;
  if (startsWithHttp(t)) return t;
  if (t.startsWith(u"//")) return QStringLiteral("https:") + t;
  // Comes after the http(s) test, so what is caught here has some other scheme, such as "mailto:",
  // and is dropped.
  if (startsWithScheme(t)) return std::nullopt;
  if (!base || !startsWithHttp(*base)) return std::nullopt;
  QString b = *base;
  // Without the final slash, resolving would replace the base's last segment: with base path
  // "/docs", "a.png" must give "/docs/a.png", not "/a.png".
  if (!b.endsWith(u'/')) b.append(u'/');
  // Strict parsing refuses malformed text instead of repairing it, so such a link is dropped.
  const QUrl baseUrl(b, QUrl::StrictMode);
  const QUrl ref(t, QUrl::StrictMode);
  if (!baseUrl.isValid() || !ref.isValid()) return std::nullopt;
  const QUrl resolved = baseUrl.resolved(ref);
  if (!resolved.isValid()) return std::nullopt;
  return resolved.toString(QUrl::FullyEncoded);
}

HTMLAttributed inlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                          const QColor& color) {
  const QString s = html.value_or(QString());
  HTMLAttributed out;
  if (s.isEmpty()) return out;
  if (!hasTag(s)) {
    QTextCharFormat f;
    f.setFont(HTMLFormat::font(size, weight), QTextCharFormat::FontPropertiesAll);
    f.setForeground(color);
    out.append({s, f});
    return out;
  }
  HTMLRenderer renderer(size, 0, true);
  renderer.run(s);
  // A copy, because the last text is trimmed before the runs are joined.
  QList<HTMLRun> runs = renderer.inlineRuns;
  if (!runs.isEmpty() && runs.last().isText())
    runs.last().text = trimmingTrailing(runs.last().text);
  for (qsizetype i = 0; i < runs.size(); ++i) {
    const HTMLRun& run = runs[i];
    if (!run.isText()) continue;
    QString text = run.text;
    // Joins neighbouring text runs of the same look into one fragment. i moves along with them
    // while run still refers to the first; a run that is not text is skipped and ends the joining.
    while (i + 1 < runs.size() && runs[i + 1].isText() &&
           HTMLFormat::sameLook(runs[i + 1].style, run.style))
      text += runs[++i].text;
    // Bold runs are drawn in DemiBold, others in the caller's weight; the size comes from the run.
    out.append(HTMLFormat::attributed(text, run.style, run.style.size,
                                      run.style.bold ? QFont::DemiBold : weight, color, false));
  }
  return out;
}

QString plain(const std::optional<QString>& html) {
  if (!html || html->isEmpty()) return QString();
  // Returns before decode(), so references in such text stay as written.
  if (!hasTag(*html)) return trimBlanks(collapseWhitespace(*html));
  // Hidden elements go first, or dropTags() would leave their contents behind. Tags go before
  // decoding, so that "&lt;b&gt;" ends as a visible "<b>". White space is collapsed last: the
  // first step needs the line ends, and decoding can add spaces.
  QString s = dropHiddenElements(*html);
  s = dropTags(s);
  s = decode(s);
  s = collapseWhitespace(s);
  return trimBlanks(s);
}

}  // namespace HTML
