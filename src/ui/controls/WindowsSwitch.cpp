#include "ui/controls/WindowsSwitch.h"

#include "base/Theme.h"
#include "ui/paint/FocusRing.h"

#include <QPainter>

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
