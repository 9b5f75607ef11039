/*
 * Draws one line of text centred on a tinted rounded rectangle, with a fixed size taken from that
 * text; measuring and painting share chipFont so that they agree.
 */
#include "ui/controls/Chip.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"

#include <QPainter>

#include <cmath>

namespace {
QFont chipFont() { return Paint::font(11, QFont::Medium); }
}  // namespace

Chip::Chip(const QString& text, Paint::Color color, QWidget* parent)
    : QWidget(parent), text_(text), color_(std::move(color)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
  Accessibility::nameChanged(this);
}

void Chip::setColor(Paint::Color color) {
  color_ = std::move(color);
  update();
}

QSize Chip::sizeHint() const {
  const QFontMetricsF fm(chipFont());
  // The 16 is the inset of 8 on either side in paintEvent: a text 30.2 wide gives 46.2, rounded up
  // to 47 so that it still fits.
  return QSize(int(std::ceil(fm.horizontalAdvance(text_) + 16)), int(std::ceil(fm.height() + 6)));
}

void Chip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint::fill(p, rect(), 6, Theme::accentSoft());
  p.setFont(chipFont());
  p.setPen(color_ ? color_() : Theme::secondary());
  p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
