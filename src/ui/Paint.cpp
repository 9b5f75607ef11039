#include "ui/Paint.h"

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
  f.setPixelSize(std::max(1, int(std::lround(pt))));
  f.setWeight(weight);
  return f;
}

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  const double half = std::min(rect.width(), rect.height()) / 2;
  const double r = std::clamp(radius, 0.0, half);
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  // A corner that starts a little before the circular one would and eases into
  // the straight edge: the smoothed corner of the platform, closely enough.
  const double a = std::min(r * 1.15, half);
  const double c = a * 0.35;
  const double l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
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
  p.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
  p.restore();
}

}  // namespace Paint
