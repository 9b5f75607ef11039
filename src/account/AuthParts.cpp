/*
 * Paints a rounded box over the whole widget, the outline after the fill so that it stays visible.
 */
#include "account/AuthParts.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QPainter>

NoticeBox::NoticeBox(QWidget* parent) : QWidget(parent) {}

void NoticeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  Paint::fill(p, box, 10, Theme::surface());
  Paint::stroke(p, box, 10, Theme::border());
}
