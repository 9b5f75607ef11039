/*
 * Breaks a paragraph into lines in two stages. The constructor records, for each UTF-16 unit, its
 * advance, whether a line may or must start there, and whether it hangs or belongs to the unit
 * before. lines() then walks these arrays once for a given width and needs neither the text nor
 * the font again.
 */
#include "ui/text/TextWrap.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>

TextWrap::TextWrap(const QString& text, const QFont& font)
    : advance_(size_t(text.size()), 0),
      before_(size_t(text.size()), none),
      hangs_(size_t(text.size()), false),
      joined_(size_t(text.size()), false) {
  const QFontMetricsF metrics(font);
  // A long text repeats few characters: each is measured once.
  QHash<char32_t, float> measured;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    const bool pair = c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
    const QChar::Category category = QChar::category(code);
    const bool separator =
        category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
    hangs_[size_t(i)] = separator || QChar::isSpace(code);
    joined_[size_t(i)] = category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
                         (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
    // Separators and joined units keep the advance of 0 they were created with; the first unit of
    // a surrogate pair carries the width of both.
    if (separator || joined_[size_t(i)]) continue;
    auto found = measured.constFind(code);
    if (found == measured.constEnd())
      found = measured.insert(code, float(pair ? metrics.horizontalAdvance(text.mid(i, 2))
                                               : metrics.horizontalAdvance(c)));
    advance_[size_t(i)] = *found;
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  // A boundary at the very end is not stored, so a closing line feed starts no empty line after
  // it.
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < n; at = finder.toNextBoundary())
    before_[size_t(at)] =
        finder.boundaryReasons() & QTextBoundaryFinder::MandatoryBreak ? must : may;
}

// Greedy filling. With "ab cd", 10 for each character and a width of 45, the fifth character would
// reach 50, so the line ends at the break before "c": {0, 3}, then {3, 2}. An empty text gives one
// line of length 0.
std::vector<TextWrap::Line> TextWrap::lines(double width) const {
  std::vector<Line> out;
  const auto n = qsizetype(advance_.size());
  qsizetype start = 0;
  qsizetype breakAt = -1;  // the last place after `start` where the line may break
  double x = 0;            // the width of [start, i)
  for (qsizetype i = 0; i < n; ++i) {
    if (i > start && before_[size_t(i)] == must) {
      out.push_back({start, i - start});
      start = i;
      breakAt = -1;
      x = 0;
    } else if (i > start && before_[size_t(i)] == may) {
      breakAt = i;
    }
    const double advance = advance_[size_t(i)];
    // Blanks add to x but never end a line themselves; the next visible character does.
    if (i > start && !hangs_[size_t(i)] && x + advance > width) {
      // Past the width: the line ends at its last break, or here when a word
      // is wider than the line (never inside a character).
      qsizetype end = breakAt > start ? breakAt : i;
      while (end > start + 1 && joined_[size_t(end)]) --end;
      out.push_back({start, end - start});
      start = end;
      breakAt = -1;
      x = 0;
      // The characters between the break and i move to the new line, so their advances are summed
      // again; in the example that is the 10 of "c".
      for (qsizetype k = end; k < i; ++k) x += advance_[size_t(k)];
    }
    x += advance;
  }
  out.push_back({start, n - start});
  return out;
}
