/*
 * Draws one line of text in a pill sized to fit it, above an empty strip that belongs to the
 * widget.
 */
#include "ui/controls/ToastView.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kPadX = 18, kPadY = 9, kBelow = 28, kRadius = 18;
QFont toastFont() { return Paint::font(12, QFont::Medium); }
}  // namespace

ToastView::ToastView(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToastView::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  // Takes the new size hint at once, even where no layout manages the toast.
  adjustSize();
  update();
}

QSize ToastView::sizeHint() const {
  const QFontMetricsF fm(toastFont());
  // A text 100 wide and 15 high gives 136 by 61, of which the pill takes the upper 33.
  return QSize(int(std::ceil(fm.horizontalAdvance(text_) + 2 * kPadX)), int(std::ceil(fm.height() + 2 * kPadY + kBelow)));
}

QRectF ToastView::pillRect() const { return QRectF(0, 0, width(), height() - kBelow); }

void ToastView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = pillRect();
  // The theme's text and background colours swap roles, so the pill contrasts with the page in
  // either appearance.
  Paint::fill(p, pill, kRadius, Theme::text());
  p.setFont(toastFont());
  p.setPen(Theme::bg());
  p.drawText(pill.adjusted(kPadX, 0, -kPadX, 0), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
