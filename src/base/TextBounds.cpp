#include "base/TextBounds.h"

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

}  // namespace TextBounds
