#pragma once

#include "richtext/HTMLStyle.h"

#include <QFont>
#include <QList>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

// A stretch of styled text: the characters and their font, colours, lines and link.
struct HTMLPiece {
  QString text;
  QTextCharFormat format;
};

// Styled text as a list of pieces, written into Qt text objects with QTextCursor.
using HTMLAttributed = QList<HTMLPiece>;

namespace HTMLFormat {

// The interface font at a size in points, with a weight; monospaced and
// italic on request. Absurd sizes from hostile markup are limited.
QFont font(qreal size, QFont::Weight weight, bool mono = false, bool italic = false);

// The colour of the heavy check mark (U+2714) in panel text, #7B5EC6.
QColor checkPurple();

// The styling of one text run: font, colour (explicit, else secondary when
// muted, else the default), underline and strike, and, with links on and a
// valid address, the link with the link colour. Every heavy check mark becomes
// a piece of its own in the check colour.
HTMLAttributed attributed(const QString& text, const HTMLStyle& style, qreal size,
                          QFont::Weight weight, const QColor& defaultColor, bool links);

// Whether a resolved link text forms a usable link address.
bool isValidLink(const QString& href);

// Appends the pieces at the cursor, each with its own format. Stretches of
// more than kBreakEvery characters without white space get an invisible break
// opportunity after every kBreakEvery of them: Qt's line breaking slows down
// with the square of an unbreakable word's length.
void insert(QTextCursor& cursor, const HTMLAttributed& text);
inline constexpr int kBreakEvery = 100;

// Whether two runs' styles look the same, so that their texts can be styled
// as one (hostile markup can cut a line into a hundred thousand runs).
bool sameLook(const HTMLStyle& a, const HTMLStyle& b);

}  // namespace HTMLFormat
