/*
 * Both dividers paint a full-width strip one unit high in the theme's border colour, read at each
 * paint. Their height is fixed, so a layout stretches them only sideways.
 */
#include "ui/rows/Dividers.h"

#include "base/Theme.h"

#include <QPainter>

#include <cmath>

CardDivider::CardDivider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CardDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::border());
}

ShopDivider::ShopDivider(double top, double bottom, QWidget* parent)
    : QWidget(parent), top_(int(std::lround(top))) {
  // A top of 6.5 and a bottom of 4 round to 7 and 4: the height is 12 and the line lies at y = 7.
  setFixedHeight(top_ + 1 + int(std::lround(bottom)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShopDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, top_, width(), 1), Theme::border());
}
