/*
 * Draws a switch and a check box by hand in theme colours while Qt's button classes keep the
 * checked state, the clicks and the keyboard. Both take their checked fill from
 * WindowsSwitch::tint(), so they match. WindowsCheck::paintEvent leaves the label to the style and
 * hands the indicator's rectangle to the static paintBox, which needs no widget of its own.
 */
#include "ui/controls/WindowsSwitch.h"

#include "base/Theme.h"
#include "ui/paint/FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {
constexpr int kWidth = 32, kHeight = 18;
}

WindowsSwitch::WindowsSwitch(bool on, QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setChecked(on);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, kHeight / 2.0);
}

QSize WindowsSwitch::sizeHint() const { return QSize(kWidth, kHeight); }

// The fill of the selected tiles: in the dark appearance the fixed accent
// would hardly differ from the track of a switch that is off.
QColor WindowsSwitch::tint() { return Theme::primary(); }

void WindowsSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.5);
  // Inset by half a unit, so that the 1-wide outline centred on this edge stays inside the widget
  // and is not clipped.
  const QRectF track(0.5, 0.5, kWidth - 1, kHeight - 1);
  const double r = track.height() / 2;
  if (isChecked()) {
    p.setPen(Qt::NoPen);
    p.setBrush(tint());
  } else {
    p.setPen(QPen(Theme::controlBorder(), 1));
    p.setBrush(Theme::border());
  }
  p.drawRoundedRect(track, r, r);
  // The knob is 18 - 4 = 14 across, 2 from the top and bottom; its left edge is at 32 - 2 - 14 =
  // 16 when on and at 2 when off.
  const double knob = kHeight - 4;
  const double x = isChecked() ? kWidth - 2 - knob : 2;
  p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  p.setBrush(QColor(Qt::white));
  p.drawEllipse(QRectF(x, 2, knob, knob));
}

WindowsCheck::WindowsCheck(const QString& label, bool on, QWidget* parent) : QCheckBox(label, parent) {
  setChecked(on);
  FocusRing::attach(this, 4);
}

QColor WindowsCheck::outline() {
  return Theme::controlBorder();
}
QColor WindowsCheck::tick() {
  return Theme::onPrimary();
}

void WindowsCheck::paintBox(QPainter& p, const QRectF& box, bool checked, bool enabled) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Multiplied into the painter's current opacity, so a caller that already paints faded keeps its
  // fade; restore() puts the old value back.
  if (!enabled) p.setOpacity(p.opacity() * 0.5);
  const double radius = 3;
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(WindowsSwitch::tint());
    p.drawRoundedRect(box, radius, radius);
    const double s = box.width();
    QPainterPath mark;
    mark.moveTo(box.left() + 0.24 * s, box.top() + 0.52 * s);
    mark.lineTo(box.left() + 0.42 * s, box.top() + 0.70 * s);
    mark.lineTo(box.left() + 0.76 * s, box.top() + 0.32 * s);
    // The stroke scales with the box down to a floor of 1.5: a box 16 wide gives 16 / 8 = 2, one
    // 10 wide gives 1.25, raised to 1.5.
    QPen pen(tick(), std::max(1.5, s / 8));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  } else {
    p.setPen(QPen(outline(), 1));
    p.setBrush(Theme::surface());
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
  p.restore();
}

// The style draws the label where it always does; the box is ours.
void WindowsCheck::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  QStyleOptionButton label = option;
  label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  style()->drawControl(QStyle::CE_CheckBoxLabel, &label, &p, this);
  const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  paintBox(p, QRectF(box), isChecked(), isEnabled());
}
