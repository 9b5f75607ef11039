/*
 * Paints the fill first and the outline over it, calling each colour function at paint time; an
 * empty function skips its step.
 */
#include "ui/paint/RoundedPanel.h"

#include <QPainter>

RoundedPanel::RoundedPanel(double radius, Paint::Color fill, Paint::Color stroke, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), stroke_(std::move(stroke)) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (fill_) Paint::fill(p, rect(), radius_, fill_());
  if (stroke_) Paint::stroke(p, rect(), radius_, stroke_());
}
