/*
 * Builds a rounded rectangle as one closed path, clockwise from the top edge, with a cubic curve
 * at each corner.
 */
#include "base/Shapes.h"

#include <algorithm>
#include <cmath>

namespace Shapes {

QPainterPath continuousRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  const qreal half = std::min(rect.width(), rect.height()) / 2;
  // An inverted rect makes half negative; the inner max keeps clamp's upper bound from falling
  // below zero.
  const qreal r =
      std::clamp<qreal>(std::isfinite(radius) ? radius : 0, 0, std::max<qreal>(half, 0));
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  // Capped at half so that neighbouring corners never overlap: a 100 by 40 rect gives a = 11.5 for
  // radius 10, but 20, not 23, for radius 20.
  const qreal a = std::min(r * 1.15, half);
  const qreal c = a * 0.35;
  const qreal l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
  path.moveTo(l + a, t);
  path.lineTo(rr - a, t);
  path.cubicTo(rr - c, t, rr, t + c, rr, t + a);
  path.lineTo(rr, b - a);
  path.cubicTo(rr, b - c, rr - c, b, rr - a, b);
  path.lineTo(l + a, b);
  path.cubicTo(l + c, b, l, b - c, l, b - a);
  path.lineTo(l, t + a);
  path.cubicTo(l, t + c, l + c, t, l + a, t);
  path.closeSubpath();
  return path;
}

}  // namespace Shapes
