#pragma once

#include <QString>
#include <QStringList>

// What a screen reader is handed to say, made from what the window shows.
// The eye reads separators, arrows and glyphs that a voice either spells out
// or stumbles over ("middle dot", "downwards arrow", a flag's two letters):
// here they become words or pauses, in the interface's language. Every name
// made for a reader (a painted text, a row of texts, a record) passes through
// here, and so through one bound: a text from the core can be a megabyte,
// and a reader gets its start, as a card shows its start.
namespace SpokenText {

// The longest text handed to a reader as a name, before the ellipsis.
constexpr qsizetype kMaxLength = 1000;

// `shown` as it is to be said: " · " a pause (the language's list
// separator), "↓ 2.6 MB" and "↑ 111 KB" the words for down and up with their
// figure, "›" and flag emoji left out, on one line (breaks and runs of
// blanks one blank); bounded.
QString of(const QString& shown);

// Texts read one after another: each made sayable, the empty ones left out,
// joined by the language's list separator, bounded as a whole.
QString join(const QStringList& parts);

// The separator between the fields of one name: ", " in English, "、" in
// Japanese, "，" in Chinese.
QString separator();

// The first kMaxLength characters of `text` and an ellipsis when it is longer
// (a character's two halves are never parted).
QString bounded(QString text);

}  // namespace SpokenText
