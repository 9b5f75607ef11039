/*
 * Supplies the fonts, outlines and icons that widgets paint with. fill and stroke both take their
 * path from rounded, so a background and its border have matching corners, and the painter's state
 * is restored after each drawing.
 */
#include "ui/Paint.h"

#include "base/Shapes.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>


namespace Paint {

Color fixed(const QColor& colour) {
  return [colour] { return colour; };
}

QFont font(double pt, QFont::Weight weight) {
  QFont f = QApplication::font();
  // The size is set in pixels and must be above zero: 0.3 rounds to 0 and becomes 1.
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
  // A pen straddles its path, so the path moves in by half the width to keep the line inside rect:
  // width 1 and radius 10 give radius 9.5.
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
  // The source rectangle is in the pixmap's own pixels, the target in logical units.
  p.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
  p.restore();
}

}  // namespace Paint
