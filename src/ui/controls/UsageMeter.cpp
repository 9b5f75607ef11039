/*
 * Paints a rounded track over the whole widget and, on top of it, a bar whose width is the clamped
 * ratio; setRatio only stores the value and schedules the repaint.
 */
#include "ui/controls/UsageMeter.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

UsageMeter::UsageMeter(double ratio, double height, QWidget* parent) : QWidget(parent), ratio_(ratio) {
  setFixedHeight(int(std::lround(height)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageMeter::setRatio(double ratio) {
  ratio_ = ratio;
  update();
}

double UsageMeter::fillFraction() const {
  // std::clamp would pass NaN through, since its comparisons are all false, so NaN is caught
  // first.
  if (std::isnan(ratio_)) return 0;
  return std::clamp(ratio_, 0.0, 1.0);
}

QColor UsageMeter::barColor() const { return ratio_ >= 1 ? Theme::danger() : Theme::meter(); }

void UsageMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double r = height() / 2.0;
  Paint::fill(p, rect(), r, Theme::bg());
  const double w = width() * fillFraction();
  if (w > 0) Paint::fill(p, QRectF(0, 0, w, height()), r, barColor());
}
