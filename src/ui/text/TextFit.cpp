#include "ui/text/TextFit.h"

#include "ui/paint/Paint.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace TextFit {
namespace {

// The lines a text wraps into at a width, no more than `limit` of them, as
// ranges of the text.
struct Range {
  qsizetype start;
  qsizetype length;
};

// The lines' height is the tallest one's: a fallback font (Chinese glyphs
// beside a Latin interface font) can stand taller than the font asked for.
QList<Range> wrap(const QString& text, const QFont& font, double width, int limit, double* lineHeight) {
  QList<Range> lines;
  *lineHeight = QFontMetricsF(font).height();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (lines.size() < limit) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines.append({line.textStart(), line.textLength()});
    *lineHeight = std::max(*lineHeight, line.height());
  }
  layout.endLayout();
  return lines;
}

// No glyph that shows is narrower than a pixel, so more characters than
// pixels in all the lines can never fit: the rest is never laid out.
QString showable(const QString& text, double width, int maxLines, bool* longer) {
  const qsizetype limit = qsizetype(maxLines) * std::max<qsizetype>(1, qsizetype(std::ceil(width)));
  *longer = text.size() > limit;
  if (!*longer) return text;
  // Character boundaries depend on their neighbours only: a short stretch
  // past the limit tells where the last whole character ends.
  const QString stretch = text.left(limit + 32);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
  finder.setPosition(limit);
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  return stretch.left(std::max<qsizetype>(finder.position(), 1));
}

QString lineText(const QString& text, const Range& range) {
  QString line = text.mid(range.start, range.length);
  while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  return line;
}

}  // namespace

Result fit(const QString& text, double width, double pt, QFont::Weight weight, int maxLines,
           double minScale) {
  maxLines = std::max(1, maxLines);
  Result out;
  if (text.isEmpty()) {
    out.pt = pt;
    out.lineHeight = QFontMetricsF(Paint::font(pt, weight)).height();
    return out;
  }
  bool longer = false;
  const QString head = showable(text, width, maxLines, &longer);
  // Fonts come in whole pixels: every size from the full one down to the
  // smallest that is not below the scale.
  const int largest = int(std::lround(pt));
  const int smallest = std::min(largest, int(std::ceil(pt * minScale - 1e-9)));
  // A text longer than any lines can hold goes straight to the smallest size.
  for (int px = longer ? smallest : largest; px >= smallest; --px) {
    const QFont font = Paint::font(px, weight);
    const QList<Range> lines = wrap(head, font, width, maxLines + 1, &out.lineHeight);
    out.pt = px;
    if (!longer && lines.size() <= maxLines) {
      for (const Range& range : lines) out.lines.append(lineText(head, range));
      return out;
    }
    if (px > smallest) continue;
    // Even the smallest size does not hold it: the last line ends in an ellipsis.
    const qsizetype keep = std::min<qsizetype>(maxLines - 1, lines.size());
    for (qsizetype i = 0; i < keep; ++i) out.lines.append(lineText(head, lines[i]));
    QString last;
    if (keep < lines.size()) {
      last = head.mid(lines[keep].start);
    } else if (!out.lines.isEmpty()) {
      last = out.lines.takeLast();
    }
    out.lines.append(QFontMetricsF(font).elidedText(last + QChar(0x2026), Qt::ElideRight, width));
    out.cut = true;
  }
  return out;
}

}  // namespace TextFit
