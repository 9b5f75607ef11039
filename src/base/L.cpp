/*
 * Translates interface texts, which serve as their own lookup keys, into the current language.
 * translate returns the text itself for Lang::zh and otherwise asks memoised, which runs compute
 * on a miss: table, then templates for English and Japanese, phrase lists around an ICU transform
 * for zhHant. formatValues and formatCount translate the format before filling it, so one cache
 * entry serves all values. gLock is not recursive: helpers that run under it must not call the
 * public functions that take it.
 */
#include "base/L.h"

#include "base/Tables.h"

#include <QHash>
#include <QLocale>

#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace L {
namespace {

// A template made from a table key with "%s" or "%d": the key and a matcher
// that recognises the key with its values filled in.
struct Template {
  QString key;
  // Kept between texts so that each pattern is compiled once. Matching changes its state, so it
  // may be used only under gLock.
  std::unique_ptr<icu::RegexMatcher> matcher;
};

// Worker threads of the core link translate their error texts and read the
// language for their request header; this one lock guards all three.
std::mutex gLock;
Lang gCurrent = Lang::zh;
// Keys are the source text, with a suffix when a role is given, and do not name the language. The
// entries therefore hold for gCurrent alone.
QHash<QString, QString> gCache;
// Absent until a text first needs matching, and again after forgetTemplates.
std::optional<std::vector<Template>> gTemplates;

constexpr qsizetype kCacheLimit = 4000;
// Messages of the core are short; a longer text is no filled-in template, and
// matching it against every template could stall the caller.
constexpr qsizetype kTemplateTextLimit = 4096;

icu::UnicodeString toIcu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

bool hasIdeograph(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    // The range leaves out kana and Latin letters, so a text made only of those skips template
    // matching.
    if (c >= 0x3400 && c <= 0x9FFF) return true;
  }
  return false;
}

// Keys of equal length keep the data's key order (code-point order), so
// the choice between two equally long templates is fixed.
bool codePointLess(const QString& a, const QString& b) {
  // QString's own comparison goes by UTF-16 units and would put characters above U+FFFF, stored as
  // surrogates, before those from U+E000 to U+FFFF.
  const std::u32string ua = a.toStdU32String();
  const std::u32string ub = b.toStdU32String();
  return ua < ub;
}

QString patternFor(const QString& key) {
  // "共 %d 个" becomes "^共 (\d+) 个$". A "%s" needs at least one character, so a template does not
  // match when that value is empty.
  QString pattern;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key[i];
    if (c == QLatin1Char('%') && i + 1 < key.size()) {
      const QChar next = key[i + 1];
      if (next == QLatin1Char('s')) {
        pattern += QStringLiteral("(.+?)");
        ++i;
        continue;
      }
      if (next == QLatin1Char('d')) {
        pattern += QStringLiteral("(\\d+)");
        ++i;
        continue;
      }
    }
    const char16_t u = c.unicode();
    const bool plainAscii = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                            (u >= u'A' && u <= u'Z') || u == u' ';
    // Escaping makes a "." or "(" in a key stand for itself. Letters and digits must stay bare,
    // since a backslash would give some of them a meaning, as in "\d".
    if (u < 0x80 && !plainAscii) pattern += QLatin1Char('\\');
    pattern += c;
  }
  return QLatin1Char('^') + pattern + QLatin1Char('$');
}

std::vector<Template> buildTemplates() {
  QStringList keys;
  for (auto it = Tables::en().cbegin(); it != Tables::en().cend(); ++it) {
    if (it.key().contains(QLatin1String("%s")) || it.key().contains(QLatin1String("%d"))) {
      keys.append(it.key());
    }
  }
  std::sort(keys.begin(), keys.end(), codePointLess);
  // fromTemplate takes the first usable match, so longer keys, with more fixed text to agree on,
  // go before shorter ones that might match the same text. The stable sort keeps the code-point
  // order among equals.
  std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
    return a.toUcs4().size() > b.toUcs4().size();
  });
  std::vector<Template> templates;
  templates.reserve(static_cast<std::size_t>(keys.size()));
  for (const QString& key : keys) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher =
        std::make_unique<icu::RegexMatcher>(toIcu(patternFor(key)), UREGEX_DOTALL, status);
    // A pattern that ICU rejects costs only its own template; the others still work.
    if (U_FAILURE(status)) continue;
    templates.push_back(Template{key, std::move(matcher)});
  }
  return templates;
}

// Replaces each "%s" and "%d" of a translated format text, left to right, by
// the next value; the empty text once the values run out.
QString fillPlain(const QString& format, const QStringList& values) {
  QString out;
  out.reserve(format.size() + 16);
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('%') && i + 1 < format.size() &&
        (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('d'))) {
      // Values go in by position, so a translation must keep its placeholders in the order of the
      // key's.
      if (next < values.size()) out += values[next];
      ++next;
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// Caller holds gLock.
std::optional<QString> fromTemplate(const QString& text, const QHash<QString, QString>& table) {
  if (text.size() > kTemplateTextLimit || !hasIdeograph(text)) return std::nullopt;
  // Built only after the cheap checks above, so a program that meets no such text never compiles
  // the patterns.
  if (!gTemplates) gTemplates = buildTemplates();
  const icu::UnicodeString input = toIcu(text);
  for (Template& candidate : *gTemplates) {
    candidate.matcher->reset(input);
    UErrorCode status = U_ZERO_ERROR;
    if (!candidate.matcher->matches(status) || U_FAILURE(status)) continue;
    // The templates come from the English table's keys, also when translating to Japanese. A key
    // missing from the given table is passed over, and a later template may still match.
    const auto entry = table.constFind(candidate.key);
    if (entry == table.cend()) continue;
    QStringList values;
    const int32_t groups = candidate.matcher->groupCount();
    // Group 0 is the whole match; the values start at 1.
    for (int32_t g = 1; g <= groups; ++g) {
      values.append(fromIcu(candidate.matcher->group(g, status)));
    }
    candidate.matcher->reset(icu::UnicodeString());
    return fillPlain(*entry, values);
  }
  return std::nullopt;
}

// Caller holds gLock.
QString toTraditional(const QString& text) {
  QString result = text;
  // These phrases must be replaced before the transform, which would rewrite their simplified
  // characters and leave nothing to find. The second list works on the transform's output and so
  // must be written in converted characters.
  for (const Tables::Phrase& phrase : Tables::hantPhrases()) {
    result.replace(phrase.simplified, phrase.traditional);
  }
  // Made once and kept, even when creation fails: from then on each call returns just the phrase
  // replacements.
  static const std::unique_ptr<icu::Transliterator> transform = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  if (!transform) return result;
  icu::UnicodeString converted = toIcu(result);
  transform->transliterate(converted);
  if (converted.isBogus()) return result;
  QString traditional = fromIcu(converted);
  for (const Tables::Phrase& phrase : Tables::hantAfterTransform()) {
    traditional.replace(phrase.simplified, phrase.traditional);
  }
  return traditional;
}

// Caller holds gLock.
QString compute(const QString& text, Lang lang) {
  if (lang == Lang::zhHant) return toTraditional(text);
  const QHash<QString, QString>& table = lang == Lang::en ? Tables::en() : Tables::ja();
  // An exact entry wins over the templates, and a text that neither knows comes back unchanged.
  const auto entry = table.constFind(text);
  if (entry != table.cend()) return *entry;
  if (auto filled = fromTemplate(text, table)) return *filled;
  return text;
}

QString integerText(qint64 number, bool zeroPad, int width) {
  const bool negative = number < 0;
  // Unsigned negation also works for the lowest qint64, whose magnitude does not fit the signed
  // type.
  const quint64 magnitude =
      negative ? quint64(0) - static_cast<quint64>(number) : static_cast<quint64>(number);
  QString digits = QString::number(magnitude);
  const qsizetype signWidth = negative ? 1 : 0;
  // Zeros go between sign and digits, blanks before the sign: -5 at width 4 gives "-005" or "
  // -5". A longer number is not cut.
  if (zeroPad && digits.size() + signWidth < width) {
    digits.prepend(QString(width - signWidth - digits.size(), QLatin1Char('0')));
  }
  QString out = negative ? QLatin1Char('-') + digits : digits;
  if (out.size() < width) out.prepend(QString(width - out.size(), QLatin1Char(' ')));
  return out;
}

QString valueText(const Value& value) {
  if (const auto* text = std::get_if<QString>(&value)) return *text;
  return QString::number(std::get<qint64>(value));
}

}  // namespace

Lang current() {
  const std::lock_guard guard(gLock);
  return gCurrent;
}

namespace {

// The cached translation under its key, computed and stored on first use.
// Caller holds gLock.
QString memoised(const QString& cacheKey, const auto& computeResult) {
  const auto cached = gCache.constFind(cacheKey);
  if (cached != gCache.cend()) return *cached;
  QString result = computeResult();
  // The whole cache is dropped rather than single entries. As the test comes before the insertion,
  // it holds at most 4001 entries.
  if (gCache.size() > kCacheLimit) gCache.clear();
  gCache.insert(cacheKey, result);
  return result;
}

}  // namespace

QString translate(const QString& text) {
  if (text.isEmpty()) return text;
  const std::lock_guard guard(gLock);
  const Lang lang = gCurrent;
  if (lang == Lang::zh) return text;
  return memoised(text, [&] { return compute(text, lang); });
}

// The suffix keeps the same words in different roles apart, both in the tables and in the cache.
QString roleKey(const QString& text, Role role) {
  switch (role) {
    case Role::action: return text + QStringLiteral("|action");
    case Role::price: return text + QStringLiteral("|price");
    case Role::option: return text + QStringLiteral("|option");
    case Role::one: return text + QStringLiteral("|one");
  }
  return text;
}

QString translate(const QString& text, Role role) {
  if (text.isEmpty()) return text;
  const QString key = roleKey(text, role);
  const std::lock_guard guard(gLock);
  const Lang lang = gCurrent;
  if (lang == Lang::zh) return text;
  return memoised(key, [&] {
    // Only the table lookup uses the suffixed key. Without such an entry, and for zhHant, the bare
    // text is translated, so the suffix does not reach the screen.
    if (lang != Lang::zhHant) {
      const QHash<QString, QString>& table = lang == Lang::en ? Tables::en() : Tables::ja();
      const auto entry = table.constFind(key);
      if (entry != table.cend()) return *entry;
    }
    return compute(text, lang);
  });
}

void apply(const QString& settingValue) {
  Lang lang;
  if (settingValue == QLatin1String("zh")) {
    lang = Lang::zh;
  } else if (settingValue == QLatin1String("zh-Hant")) {
    lang = Lang::zhHant;
  } else if (settingValue == QLatin1String("en")) {
    lang = Lang::en;
  } else if (settingValue == QLatin1String("ja")) {
    lang = Lang::ja;
  } else {
    // "system" and any unknown value land here. The system is asked before gLock is taken, so
    // other threads need not wait for it.
    lang = fromSystem();
  }
  const std::lock_guard guard(gLock);
  // Language and cache change under one lock; otherwise a thread could be served a text in the
  // previous language. The templates stay, as their keys do not depend on the language.
  gCurrent = lang;
  gCache.clear();
}

Lang fromSystem(const QStringList& preferredLanguages) {
  // Only the first preference counts, and an empty list is treated as Simplified Chinese.
  const QString first =
      preferredLanguages.isEmpty() ? QStringLiteral("zh-Hans") : preferredLanguages.first();
  if (first.startsWith(QLatin1String("zh"))) {
    // "zh-Hant-HK" and "zh-TW" are traditional; "zh-CN" and a bare "zh" are not.
    const bool traditional =
        first.contains(QLatin1String("Hant")) || first.endsWith(QLatin1String("TW")) ||
        first.endsWith(QLatin1String("HK")) || first.endsWith(QLatin1String("MO"));
    return traditional ? Lang::zhHant : Lang::zh;
  }
  return first.startsWith(QLatin1String("ja")) ? Lang::ja : Lang::en;
}

Lang fromSystem() {
  return fromSystem(QLocale::system().uiLanguages());
}

const QList<Choice>& choices() {
  // The first strings are the values apply understands. The system row has no fixed name, while
  // each language is named in itself.
  static const QList<Choice> rows{
      {QStringLiteral("system"), std::nullopt},
      {QStringLiteral("zh"), QStringLiteral("简体中文")},
      {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("ja"), QStringLiteral("日本語")},
  };
  return rows;
}

qsizetype cacheSize() {
  const std::lock_guard guard(gLock);
  return gCache.size();
}

void forgetTemplates() {
  const std::lock_guard guard(gLock);
  // The next text that gets as far as matching builds them again.
  gTemplates.reset();
}

namespace {

QString fillValues(const QString& translated, const QList<Value>& values) {
  // With no values nothing is scanned, so a "%%" stays doubled.
  if (values.isEmpty()) return translated;
  QString out;
  out.reserve(translated.size() + 16);
  qsizetype next = 0;
  // Once the values run out this gives null and the placeholder vanishes from the text.
  auto take = [&]() -> const Value* { return next < values.size() ? &values[next++] : nullptr; };
  for (qsizetype i = 0; i < translated.size(); ++i) {
    const QChar c = translated[i];
    if (c != QLatin1Char('%') || i + 1 >= translated.size()) {
      out += c;
      continue;
    }
    if (translated[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    if (translated[i + 1] == QLatin1Char('s')) {
      if (const Value* value = take()) out += valueText(*value);
      ++i;
      continue;
    }
    // "%d", "%0Nd", "%Nd"
    qsizetype j = i + 1;
    // "%05d" sets zeroPad and width 5, "%3d" only width 3.
    const bool zeroPad = translated[j] == QLatin1Char('0');
    if (zeroPad) ++j;
    int width = 0;
    // The bound on width stops the loop at four digits at most, so the number cannot overflow.
    while (j < translated.size() && translated[j].isDigit() && translated[j].unicode() < 0x80 &&
           width < 1000) {
      width = width * 10 + (translated[j].unicode() - u'0');
      ++j;
    }
    if (j < translated.size() && translated[j] == QLatin1Char('d')) {
      if (const Value* value = take()) {
        if (const auto* number = std::get_if<qint64>(value)) {
          out += integerText(*number, zeroPad, width);
        } else {
          // A text given for a "%d" goes in as it is, without padding.
          out += valueText(*value);
        }
      }
      i = j;
      continue;
    }
    out += c;  // a lone "%" is text
  }
  return out;
}

}  // namespace

QString formatValues(const QString& formatText, const QList<Value>& values) {
  return fillValues(translate(formatText), values);
}

QString formatCount(const QString& formatText, qint64 count) {
  // Only a count of exactly 1 asks for the singular entry; 0 and negative counts use the plain
  // format.
  return fillValues(count == 1 ? translate(formatText, Role::one) : translate(formatText), {count});
}

}  // namespace L
