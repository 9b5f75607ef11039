/*
 * Shows one icon in a fixed square, its side rounded up to a whole pixel, and asks for the colour
 * again at each paint.
 */
#include "ui/controls/SymbolView.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString& symbol, double pt, Paint::Color color, Icon::Weight weight, QWidget* parent)
    : QWidget(parent), symbol_(symbol), pt_(pt), color_(std::move(color)), weight_(weight) {
  const int side = int(std::ceil(Paint::iconSide(pt)));
  setFixedSize(side, side);
  // Clicks pass through to the widget underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setColor(Paint::Color color) {
  color_ = std::move(color);
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint::icon(p, rect(), symbol_, pt_, color_(), weight_);
}
