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

// How many characters from the start (or, with `fromEnd`, from the end) of
// `text` overflow `width` in `metrics`: a guess from the average advance,
// doubled until the measured piece is wider than the line, and never more
// than the count bound.
qsizetype overflowingLength(const QString& text, double width, const QFontMetricsF& metrics,
                            bool fromEnd, qsizetype bound) {
  const double average = std::max(1.0, metrics.averageCharWidth());
  qsizetype length = std::min<qsizetype>(bound, qsizetype(width / average) * 2 + 8);
  for (;;) {
    const QString piece =
        fromEnd ? text.mid(endStart(text, length)) : text.left(cutPoint(text, length));
    if (length >= bound || metrics.horizontalAdvance(piece) > width) return length;
    length = std::min(bound, length * 2);
  }
}

}  // namespace

qsizetype lineFill(double width) {
  if (!(width > 0) || !std::isfinite(width)) return 64;
  return qsizetype(std::min(width, 1e6)) * 2 + 64;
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
  const qsizetype bound = lineFill(width);
  if (text.size() <= 2 * bound || !(width > 0)) return oneLineSource(text, mode, width);
  // Each side of a middle elision holds at most half the line, but is
  // measured against all of it: the result is the whole text's either way.
  const auto start = [&] {
    return text.left(cutPoint(text, overflowingLength(text, width, metrics, false, bound)));
  };
  const auto end = [&] {
    return text.mid(endStart(text, overflowingLength(text, width, metrics, true, bound)));
  };
  switch (mode) {
    case Qt::ElideLeft:
      return end();
    case Qt::ElideMiddle:
      return start() + end();
    case Qt::ElideRight:
    case Qt::ElideNone:
      break;
  }
  return start();
}

}  // namespace TextBounds
