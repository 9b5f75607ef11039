#pragma once

#include <QString>

#include <limits>

class QFontMetricsF;

// How much of a text from the core a view lays out. A core can send a
// megabyte where a sentence is expected; laying all of it out at every width
// a layout asks about would freeze the window. So a wrapped text shows a
// start of at most kMaxShownCharacters followed by "…", a text cut to a few
// lines lays out only what fills them, and one line is elided from a start
// (or an end) just longer than the line can hold. What is copied or sent on
// stays whole: only the display is cut.
namespace TextBounds {

// A wrapped label's text: far more than a page shows. Its lines are found
// again at a new width by summing measured advances (TextWrap).
inline constexpr qsizetype kMaxShownCharacters = 65'536;
// A text that Qt lays out at every width (the panel HTML of a block view, a
// ticket message one can select): Qt shapes it anew at each width, so less,
// yet more than a long notice or message holds.
inline constexpr qsizetype kMaxLaidOutCharacters = 4'096;
// A selectable text (an address, a code, a link): a few lines' worth.
inline constexpr qsizetype kMaxSelectableCharacters = 1'024;

// How many characters a start of the text must hold for a line of `width`
// pixels to be full: no glyph is narrower than half a pixel.
qsizetype lineFill(double width);

// About twice the characters a line of `width` holds at the average advance
// of `metrics`: the first start a view lays out to see whether a long text
// fills its lines, before it takes more.
qsizetype likelyLineFill(double width, const QFontMetricsF& metrics);

// Where the text can be cut at or before `length` without splitting a
// surrogate pair.
qsizetype cutPoint(const QString& text, qsizetype length);

// The text itself when it has at most `length` characters; otherwise its
// start cut at `length`, followed by "…".
QString capped(const QString& text, qsizetype length = kMaxShownCharacters);

// What one line of `width` elides from: the text itself when it is short,
// else its start, its end or both (by the elide mode), each long enough to
// overflow the line, so that the elided result is the same as the whole
// text's.
QString oneLineSource(const QString& text, Qt::TextElideMode mode, double width);

// The same, measured in `metrics`: each piece is only as long as it takes to
// overflow the line in that font, a few times fewer characters than the
// count bound above, which assumes the narrowest glyph. For a line that is
// elided anew at every width (a row of a long list).
QString oneLineSource(const QString& text, Qt::TextElideMode mode, double width,
                      const QFontMetricsF& metrics);

// A measured source (above) with the widths it serves: the line elided from
// `text` at any width below `overflows` is the whole text's, so a view that
// is resized by a few pixels elides the same piece without measuring again.
struct MeasuredSource {
  QString text;
  double overflows = 0;
  bool serves(double width) const { return width < overflows; }
};
MeasuredSource measuredSource(const QString& text, Qt::TextElideMode mode, double width,
                              const QFontMetricsF& metrics);

// The start of the text just long enough to overflow a line of `width` in
// `metrics`, or all of it when it fits: what a line elided on the right is
// cut from, the same as from the whole text.
QString overflowingStart(const QString& text, double width, const QFontMetricsF& metrics);

}  // namespace TextBounds
