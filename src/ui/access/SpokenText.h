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
// The longest one part of a joined name is said, before its ellipsis: about
// what a card shows of a free text (a subject in two lines, a title).
constexpr qsizetype kPartLength = 200;

// `shown` as it is to be said: " · " a pause (the language's list
// separator), "↓ 2.6 MB" and "↑ 111 KB" the words for down and up with their
// figure, "›" and flag emoji left out, on one line (breaks and runs of
// blanks one blank); bounded.
QString of(const QString& shown);

// Texts read one after another: each made sayable, the empty ones left out,
// joined by the language's list separator. Each part is bounded on its own
// (kPartLength, or less when many long parts must share kMaxLength), so that
// a long free text never crowds out the short fields after it.
QString join(const QStringList& parts);

// The separator between the fields of one name: ", " in English, "、" in
// Japanese, "，" in Chinese.
QString separator();

// The first `limit` characters of `text` and an ellipsis when it is longer
// (a character's two halves are never parted).
QString bounded(QString text, qsizetype limit = kMaxLength);

}  // namespace SpokenText
