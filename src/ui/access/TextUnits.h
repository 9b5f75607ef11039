#pragma once

#include <QAccessible>
#include <QString>

// The pieces of a text that a screen reader asks a text interface for, as it
// reads by character, word, sentence or line: the piece at an offset, the one
// before it and the one after it. Every text interface of ours answers from
// here, because Qt 6.4's own answer (QAccessibleTextInterface's default
// textAtOffset) searches forward for the end of a word for good when no word
// follows the offset: a reader asking for the word at the end of "RefVPN", or
// at the start of " GB", stopped the window. Each search here walks ICU's
// breaks, which end at either end of the text.
//
// The pieces tile the text:
//  - a character is a user-perceived character (an emoji or a letter with its
//    marks is one);
//  - a word runs from the start of a word (letters, digits, kana,
//    ideographs) to the start of the next one, the blanks and marks after it
//    included; what comes before the first word is a piece of its own, and a
//    text with no word at all (".,.", a mask "●●●") is one piece (a run of
//    hundreds of marks is cut in pieces of a few hundred);
//  - a sentence is ICU's sentence, its blanks included;
//  - a line and a paragraph run to after the next line break;
//  - no boundary is the whole text.
// Offsets are UTF-16 positions; -2 stands for the caret and -1 for the end.
// The piece at the end of the text is the last one, except for a character:
// no character stands there.
namespace TextUnits {

// A piece of the text, [start, end); none is -1, -1.
struct Span {
  int start = -1;
  int end = -1;
  bool none() const { return start < 0; }
  bool operator==(const Span&) const = default;
};

enum class Side { at, before, after };

// The offset asked about, with -2 (the caret) and -1 (the end) resolved;
// -1 when it lies outside the text.
int resolve(int offset, int length, int caret);

// The piece of kind `boundary` on `side` of `offset` (already resolved).
Span find(const QString& text, Side side, int offset, QAccessible::TextBoundaryType boundary);

// The answer to a text interface's question (textAtOffset, textBeforeOffset,
// textAfterOffset): the piece's text, its offsets through start and end.
QString answer(const QString& text, int caret, Side side, int offset,
               QAccessible::TextBoundaryType boundary, int* start, int* end);

}  // namespace TextUnits
