/*
 * Draws a fixed-size round button by hand and keeps its help text current while doing so. Text
 * given directly and text from a source both pass through setHelp, which updates the tooltip and
 * tells the reader. The hover and dot flags only steer the painting, so a change of either asks
 * for a repaint.
 */
#include "ui/controls/IconCircleButton.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/text/ToolTip.h"

#include <QPainter>

namespace {
constexpr int kSide = 38;
}

IconCircleButton::IconCircleButton(const QString& icon, const QString& help, bool dot,
                                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), dot_(dot) {
  setHelp(help);
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, kSide / 2.0);
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

void IconCircleButton::setDot(bool dot) {
  if (dot == dot_) return;
  dot_ = dot;
  update();
}

// A reader hears of a new text only: every refresh sets it again.
void IconCircleButton::setHelp(const QString& help) {
  // helpSet_ lets the first call through even when its text is empty and so equals the initial
  // help_.
  if (help == help_ && helpSet_) return;
  helpSet_ = true;
  help_ = help;
  setToolTip(ToolTip::plain(help));
  Accessibility::nameChanged(this);
}

void IconCircleButton::setHelpSource(std::function<QString()> source) {
  helpSource_ = std::move(source);
  // An empty source stops the rereading and leaves the last text in place.
  if (helpSource_) setHelp(helpSource_());
}

QSize IconCircleButton::sizeHint() const { return QSize(kSide, kSide); }

void IconCircleButton::paintEvent(QPaintEvent*) {
  if (helpSource_) {
    const QString help = helpSource_();
    // While a source is set it wins: a different text given to setHelp lasts only until the next
    // paint.
    if (help != help_) setHelp(help);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-unit inset keeps the 1-wide outline within 0 to 38, so the widget's edge does not cut
  // it.
  const QRectF circle(0.5, 0.5, kSide - 1, kSide - 1);
  p.setPen(QPen(Theme::border(), 1));
  p.setBrush(hover_ ? Theme::accentSoft() : Theme::surface());
  p.drawEllipse(circle);
  Paint::icon(p, QRectF(0, 0, kSide, kSide), icon_, 15, Theme::text());
  if (dot_) {
    // The badge lies in the top-right corner of the square, moved 4 left and 4 down,
    // so that it overlaps the circle's rim.
    const QRectF badge(kSide - 10 - 4, 4, 10, 10);
    p.setPen(QPen(Theme::bg(), 2));
    p.setBrush(Theme::link());
    p.drawEllipse(badge);
  }
}

void IconCircleButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void IconCircleButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

bool IconCircleButton::hitButton(const QPoint& pos) const {
  const QPointF d = QPointF(pos) - QPointF(kSide / 2.0, kSide / 2.0);
  // Corners of the square do not take clicks: (2, 2) lies 17 from the centre on both axes, and 578
  // exceeds the limit of 361.
  return d.x() * d.x() + d.y() * d.y() <= (kSide / 2.0) * (kSide / 2.0);
}
