#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <variant>

// Translation of interface texts. Every text is written in Simplified Chinese
// where it is shown and passes through L::translate (or L::format when it has
// values). Safe to call from any thread.
namespace L {

enum class Lang : quint8 { zh = 0, zhHant = 1, en = 2, ja = 3 };

// The active language; Simplified Chinese until apply() first runs.
Lang current();

QString translate(const QString& text);

// The few Chinese texts that serve two roles another language words apart:
// "连接" titles the connect page ("Connection") and labels the action that
// connects ("Connect"); a period's label "月付" names the period on its own
// ("Monthly") and, after a price and " / ", the unit the price is per
// ("month"). A call in a role looks up the role's own row first and falls back
// to the text's plain row, so Chinese, Traditional Chinese and a table without
// the role's row read the same as before.
// Two more roles: a picker's option shown under a label that already names
// what it picks ("低优先级" under "优先级": "Low", not "Low priority"), and a
// count text said of exactly one (see formatCount).
enum class Role { action, price, option, one };

QString translate(const QString& text, Role role);

// The table key of a text in a role: the text, "|" and the role's name
// ("连接|action", "月付|price"). Rows of the data file use this form.
QString roleKey(const QString& text, Role role);

// Sets the language from its setting value ("system", "zh", "zh-Hant", "en",
// "ja"; anything else counts as "system") and empties the cache.
void apply(const QString& settingValue);

// The language that the setting "system" stands for, from the first of the
// given preferred languages (BCP 47), or from the system's list.
Lang fromSystem(const QStringList& preferredLanguages);
Lang fromSystem();

// A row of the language picker: the setting value and the language's own name;
// the first row has no name and is shown as the translation of "跟随系统".
struct Choice {
  QString value;
  std::optional<QString> title;
};
const QList<Choice>& choices();

// Number of memoised translations (diagnostics and tests).
qsizetype cacheSize();

// Benchmarks: forgets the compiled templates, so that the next text that
// needs them compiles them again. The program compiles them once.
void forgetTemplates();

// Marks a literal as an interface text that is translated later, where it is
// shown (tables of titles, for instance). Returns it unchanged.
constexpr const char* key(const char* text) {
  return text;
}

// Texts that name a place of the desktop (the system's settings, the menu bar
// or tray, the keyboard's command key) are worded for each platform under
// their own keys; this picks the one for the platform the program runs on.
// Both texts stay interface texts with rows of their own.
constexpr const char* byPlatform(const char* macOS, const char* otherDesktops) {
#ifdef Q_OS_MACOS
  (void)otherDesktops;
  return macOS;
#else
  (void)macOS;
  return otherDesktops;
#endif
}

using Value = std::variant<QString, qint64>;

QString formatValues(const QString& formatText, const QList<Value>& values);

inline Value toValue(const QString& text) {
  return text;
}
inline Value toValue(const char* text) {
  return QString::fromUtf8(text);
}
template <std::integral T>
Value toValue(T number) {
  return static_cast<qint64>(number);
}

// Translates the format text, then fills "%s" with texts and "%d" (also "%02d",
// "%5d") with integers in order; "%%" gives one percent sign.
template <typename... Args>
QString format(const QString& formatText, const Args&... values) {
  return formatValues(formatText, QList<Value>{toValue(values)...});
}

// A format text whose one value is a count ("全部 %d 个节点"): a count of one
// takes the text's row in Role::one where the language has one ("%d node"),
// any other count the plain row ("All %d nodes").
QString formatCount(const QString& formatText, qint64 count);

}  // namespace L
