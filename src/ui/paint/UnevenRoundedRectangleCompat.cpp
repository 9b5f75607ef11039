#include "ui/paint/UnevenRoundedRectangleCompat.h"

namespace {

// A quarter circle around `centre` from `startDeg`, sweeping 90 degrees towards
// larger angles in downward-growing coordinates. Qt counts angles the other
// way round, hence the signs.
void quarter(QPainterPath& path, QPointF centre, double r, double startDeg) {
  path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -startDeg, -90);
}

}  // namespace

QPainterPath UnevenRoundedRectangleCompat::path(const QRectF& rect) const {
  const double tl = me ? 4 : 12;
  const double tr = me ? 12 : 4;
  constexpr double b = 12;
  const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
  QPainterPath p;
  p.moveTo(minX + tl, minY);
  p.lineTo(maxX - tr, minY);
  quarter(p, QPointF(maxX - tr, minY + tr), tr, -90);
  p.lineTo(maxX, maxY - b);
  quarter(p, QPointF(maxX - b, maxY - b), b, 0);
  p.lineTo(minX + b, maxY);
  quarter(p, QPointF(minX + b, maxY - b), b, 90);
  p.lineTo(minX, minY + tl);
  quarter(p, QPointF(minX + tl, minY + tl), tl, 180);
  p.closeSubpath();
  return p;
}
