#include "base/TextBounds.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace TextBounds {

namespace {

constexpr char16_t kEllipsis = 0x2026;

// Where a piece of `length` characters taken from the end starts, without
// splitting a surrogate pair.
qsizetype endStart(const QString& text, qsizetype length) {
  qsizetype start = std::max<qsizetype>(0, text.size() - length);
  if (start > 0 && start < text.size() && text.at(start).isLowSurrogate()) ++start;
  return start;
}

// A piece of `text` from its start (or, with `fromEnd`, its end) that
// overflows `width` in `metrics`: a guess from the average advance, doubled
// until the measured piece is wider than the line, and never more than the
// count bound. `advance` is the piece's measured width.
struct Piece {
  qsizetype length = 0;
  double advance = 0;
};
Piece overflowingPiece(const QString& text, double width, const QFontMetricsF& metrics,
                       bool fromEnd, qsizetype bound) {
  qsizetype length = std::min<qsizetype>(bound, likelyLineFill(width, metrics));
  for (;;) {
    const QString piece =
        fromEnd ? text.mid(endStart(text, length)) : text.left(cutPoint(text, length));
    const double advance = metrics.horizontalAdvance(piece);
    if (length >= bound || advance > width) return {length, advance};
    length = std::min(bound, length * 2);
  }
}

// Up to which width a piece elides as the whole text: below its own width
// when it overflows the line, else (cut at the count bound) the width it
// was taken for.
double servedBelow(const Piece& piece, double width) {
  return piece.advance > width ? piece.advance : width + 0.5;
}

}  // namespace

qsizetype lineFill(double width) {
  if (!(width > 0) || !std::isfinite(width)) return 64;
  return qsizetype(std::min(width, 1e6)) * 2 + 64;
}

qsizetype likelyLineFill(double width, const QFontMetricsF& metrics) {
  const double average = std::max(1.0, metrics.averageCharWidth());
  return qsizetype(width / average) * 2 + 8;
}

qsizetype cutPoint(const QString& text, qsizetype length) {
  if (length >= text.size()) return text.size();
  if (length <= 0) return 0;
  return text.at(length).isLowSurrogate() ? length - 1 : length;
}

QString capped(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  return text.left(cutPoint(text, length)) + QChar(kEllipsis);
}

QString oneLineSource(const QString& text, Qt::TextElideMode mode, double width) {
  const qsizetype fill = lineFill(width);
  if (text.size() <= 2 * fill) return text;
  const QString start = text.left(cutPoint(text, fill));
  const QString end = text.mid(endStart(text, fill));
  switch (mode) {
    case Qt::ElideLeft:
      return end;
    case Qt::ElideMiddle:
      return start + end;
    case Qt::ElideRight:
    case Qt::ElideNone:
      break;
  }
  return start;
}

QString oneLineSource(const QString& text, Qt::TextElideMode mode, double width,
                      const QFontMetricsF& metrics) {
  return measuredSource(text, mode, width, metrics).text;
}

MeasuredSource measuredSource(const QString& text, Qt::TextElideMode mode, double width,
                              const QFontMetricsF& metrics) {
  constexpr double kAnyWidth = std::numeric_limits<double>::infinity();
  const qsizetype bound = lineFill(width);
  if (text.size() <= 2 * bound) return {text, kAnyWidth};
  if (!(width > 0)) return {oneLineSource(text, mode, width), width + 0.5};
  // Each side of a middle elision holds at most half the line, but is
  // measured against all of it: the result is the whole text's either way.
  const auto start = [&] {
    const Piece piece = overflowingPiece(text, width, metrics, false, bound);
    return MeasuredSource{text.left(cutPoint(text, piece.length)), servedBelow(piece, width)};
  };
  const auto end = [&] {
    const Piece piece = overflowingPiece(text, width, metrics, true, bound);
    return MeasuredSource{text.mid(endStart(text, piece.length)), servedBelow(piece, width)};
  };
  switch (mode) {
    case Qt::ElideLeft:
      return end();
    case Qt::ElideMiddle: {
      const MeasuredSource left = start();
      const MeasuredSource right = end();
      return {left.text + right.text, std::min(left.overflows, right.overflows)};
    }
    case Qt::ElideRight:
    case Qt::ElideNone:
      break;
  }
  return start();
}

QString overflowingStart(const QString& text, double width, const QFontMetricsF& metrics) {
  const qsizetype bound = lineFill(width);
  if (!(width > 0)) return text.left(cutPoint(text, bound));
  return text.left(cutPoint(text, overflowingPiece(text, width, metrics, false, bound).length));
}

}  // namespace TextBounds
