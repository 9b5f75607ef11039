#include "account/AuthParts.h"

#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/Paint.h"

#include <QPainter>

AuthLogo::AuthLogo(AppModel& model, int size, QWidget* parent)
    : QWidget(parent), m_(model), size_(size) {
  setFixedSize(size, size);
  connect(&m_, &AppModel::logoChanged, this, [this] { update(); });
}

void AuthLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_, size_);
  const QPainterPath shape = Paint::rounded(box, size_ * 0.24);
  const QImage& logo = m_.logo();
  if (!logo.isNull()) {
    p.setClipPath(shape);
    const QImage scaled = logo.scaled(QSize(size_, size_) * devicePixelRatioF(),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(scaled.size()) / devicePixelRatioF();
    const QRectF target(QPointF((size_ - shown.width()) / 2, (size_ - shown.height()) / 2), shown);
    p.drawImage(target, scaled);
    return;
  }
  // Without a logo: a tile in the accent colour with a simple shield-like mark.
  p.fillPath(shape, Theme::cta());
  QPen pen(Theme::onCta(), size_ * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const double s = size_;
  QPainterPath mark;
  mark.moveTo(s * 0.32, s * 0.30);
  mark.lineTo(s * 0.50, s * 0.52);
  mark.lineTo(s * 0.68, s * 0.30);
  mark.moveTo(s * 0.50, s * 0.52);
  mark.lineTo(s * 0.50, s * 0.72);
  p.drawPath(mark);
}

NoticeBox::NoticeBox(QWidget* parent) : QWidget(parent) {}

void NoticeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  Paint::fill(p, box, 10, Theme::surface());
  Paint::stroke(p, box, 10, Theme::border());
}
