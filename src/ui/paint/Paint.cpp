/*
 * Paints rounded shapes, tinted icons, and text whose digits all take cells of one width, so that
 * a changing number does not jitter. Fills and strokes share one path builder. The digit text runs
 * through two templates that receive measuring and drawing as callables: the plain overloads pass
 * in QFontMetricsF and QPainter::drawText, the LineCache overloads cached advances and glyphs.
 * Both templates cut the text into the same runs, so a width measured beforehand matches what is
 * drawn.
 */
#include "ui/paint/Paint.h"

#include "base/Shapes.h"
#include "ui/paint/LineCache.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>


namespace Paint {

Color fixed(const QColor& colour) {
  return [colour] { return colour; };
}

QFont font(double pt, QFont::Weight weight) {
  QFont f = QApplication::font();
  // Rounds to whole pixels and keeps at least 1, since Qt rejects a pixel size of zero or less:
  // 12.5 gives 13, 0.3 gives 1.
  f.setPixelSize(std::max(1, int(std::lround(pt))));
  f.setWeight(weight);
  return f;
}

QPainterPath rounded(const QRectF& rect, double radius) {
  return Shapes::continuousRect(rect, radius);
}

void fill(QPainter& p, const QRectF& rect, double radius, const QColor& colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(rounded(rect, radius));
  p.restore();
}

void stroke(QPainter& p, const QRectF& rect, double radius, const QColor& colour, double width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A pen straddles its path, so the path moves in by half the width to keep the line within
  // `rect`. With width 2 and radius 16 it is inset by 1 and has radius 15; a radius below half the
  // width becomes 0.
  const double h = width / 2;
  p.drawPath(rounded(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
  p.restore();
}

double iconSide(double pt) { return std::ceil(pt * 1.15); }

void icon(QPainter& p, const QRectF& box, const QString& symbol, double pt, const QColor& tint,
          Icon::Weight weight) {
  const double side = iconSide(pt);
  const QRectF target(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QPixmap pm = Icon::pixmap(symbol, int(std::ceil(side)), tint, dpr, weight);
  if (pm.isNull()) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The source rectangle counts the pixmap's own pixels, not logical ones. For pt 16 the side is
  // ceil(18.4) = 19; at a ratio of 1.5 the pixmap is 29 pixels wide and is scaled smoothly into 19
  // logical units.
  p.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
  p.restore();
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The widest digit's advance: the cell every digit takes.
template <class Advance>
double digitCell(Advance advance) {
  double widest = 0;
  for (char16_t d = u'0'; d <= u'9'; ++d) widest = std::max(widest, advance(QChar(d)));
  return widest;
}

// Calls `run` for each stretch of digits and of other characters, in order.
template <class Run>
void forEachRun(const QString& text, Run run) {
  // "12.5 MB" gives "12", ".", "5" and " MB", the first and third flagged as digits; an empty text
  // gives no call. The view passed on points into `text`.
  qsizetype start = 0;
  while (start < text.size()) {
    const bool digits = isDigit(text[start]);
    qsizetype end = start + 1;
    while (end < text.size() && isDigit(text[end]) == digits) ++end;
    run(QStringView(text).mid(start, end - start), digits);
    start = end;
  }
}

// The ten digits as texts, to look them up without making them again.
const QString& digitText(QChar d) {
  static const QString digits[10] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                     QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                     QStringLiteral("9")};
  // The index is unchecked: `d` must be '0' to '9', which holds for characters from a digit run
  // and for digitCell's loop.
  return digits[d.unicode() - u'0'];
}

// One way of measuring and drawing the runs: a digit's and a run's advance,
// and a run drawn from a point on its baseline.
template <class DigitAdvance, class RunAdvance>
double tabularWidth(const QString& text, DigitAdvance digit, RunAdvance runAdvance) {
  const double cell = digitCell(digit);
  double width = 0;
  forEachRun(text, [&](QStringView run, bool digits) {
    width += digits ? cell * double(run.size()) : runAdvance(run.toString());
  });
  return width;
}

template <class DigitAdvance, class RunAdvance, class DrawRun>
void drawTabular(const QFontMetricsF& metrics, const QRectF& box, Qt::Alignment alignment,
                 const QString& text, DigitAdvance digit, RunAdvance runAdvance, DrawRun draw) {
  const double cell = digitCell(digit);
  const double width = tabularWidth(text, digit, runAdvance);
  double x = box.left();
  if (alignment & Qt::AlignRight) x = box.right() - width;
  if (alignment & Qt::AlignHCenter) x = box.center().x() - width / 2;
  // Centres ascent plus descent on the box, whatever vertical alignment is asked for: with the
  // centre at 10, ascent 11 and descent 3 the baseline is 14, and the text spans 3 to 17.
  const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  forEachRun(text, [&](QStringView run, bool digits) {
    if (!digits) {
      const QString part = run.toString();
      draw(QPointF(x, baseline), part);
      x += runAdvance(part);
      return;
    }
    for (const QChar d : run) {
      // A narrow digit sits in the middle of its cell: 5 wide in a cell of 8, it starts 1.5 in,
      // and x still moves on by 8.
      draw(QPointF(x + (cell - digit(d)) / 2, baseline), digitText(d));
      x += cell;
    }
  });
}

}  // namespace

double tabularWidth(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  return tabularWidth(
      text, [&](QChar d) { return metrics.horizontalAdvance(d); },
      [&](const QString& run) { return metrics.horizontalAdvance(run); });
}

void drawTabular(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text) {
  const QFontMetricsF metrics(p.font());
  drawTabular(
      metrics, box, alignment, text, [&](QChar d) { return metrics.horizontalAdvance(d); },
      [&](const QString& run) { return metrics.horizontalAdvance(run); },
      [&](const QPointF& at, const QString& run) { p.drawText(at, run); });
}

double tabularWidth(LineCache& lines, const QFont& font, const QString& text) {
  // Digits are looked up one at a time, so a counter that keeps changing reuses the same ten
  // entries per font instead of adding one for each number.
  return tabularWidth(
      text, [&](QChar d) { return lines.width(font, digitText(d)); },
      [&](const QString& run) { return lines.width(font, run); });
}

void drawTabular(QPainter& p, LineCache& lines, const QRectF& box, Qt::Alignment alignment,
                 const QString& text) {
  const QFont font = p.font();
  drawTabular(
      QFontMetricsF(font), box, alignment, text,
      [&](QChar d) { return lines.width(font, digitText(d)); },
      [&](const QString& run) { return lines.width(font, run); },
      [&](const QPointF& at, const QString& run) { lines.drawOnBaseline(p, at, run); });
}

}  // namespace Paint
