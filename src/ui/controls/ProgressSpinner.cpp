/*
 * Draws eight spokes of rising opacity and turns them one step per timer tick. The timer lives
 * between the show and hide events, and timer_ is 0 while none runs, so a repeated show starts no
 * second one.
 */
#include "ui/controls/ProgressSpinner.h"

#include "base/Theme.h"

#include <QPainter>
#include <QTimerEvent>

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(8, 8);
  p.rotate(angle_);
  for (int i = 0; i < 8; ++i) {
    QColor c = Theme::secondary();
    // Alpha runs from 0.15 at spoke 0 to 1.0 at spoke 7.
    c.setAlphaF(float(0.15 + 0.85 * i / 7.0));
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
    p.rotate(45);
  }
}

void ProgressSpinner::showEvent(QShowEvent* event) {
  if (timer_ == 0) timer_ = startTimer(80);
  QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
  QWidget::hideEvent(event);
}

void ProgressSpinner::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) return QWidget::timerEvent(event);
  // Steps by one spoke spacing; eight ticks of 80 ms make a turn.
  angle_ = (angle_ + 45) % 360;
  update();
}
