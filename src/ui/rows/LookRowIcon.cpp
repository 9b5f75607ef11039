/*
 * Draws a symbol centred on a rounded tile of fixed size, the tile first. The symbol's colour
 * function is called at each paint and must not be empty.
 */
#include "ui/rows/LookRowIcon.h"

#include "base/Theme.h"

#include <QPainter>

LookRowIcon::LookRowIcon(const QString& icon, Paint::Color color, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)) {
  setFixedSize(33, 33);
}

void LookRowIcon::setColor(Paint::Color color) {
  color_ = std::move(color);
  update();
}

void LookRowIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint::fill(p, rect(), 10, Theme::accentSoft());
  Paint::icon(p, rect(), icon_, 14, color_(), Icon::Weight::Medium);
}
