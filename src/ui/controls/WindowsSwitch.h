#pragma once

#include <QAbstractButton>
#include <QCheckBox>

class QPainter;

// The on/off switch of the row controls at the small control size, tinted
// with Theme.cta while on; disabled it is drawn faded and ignores clicks.
class WindowsSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit WindowsSwitch(bool on = false, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The colour of the track while on.
  static QColor tint();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A check box beside its own label. The label is the platform's; the box is
// drawn as the switches are: outlined with Theme::controlBorder, which stands
// out from every surface, and filled with the switch's tint, a white tick on
// it, while checked. (The style would draw it with the window palette, which
// nearly vanishes on the dark surfaces.)
class WindowsCheck : public QCheckBox {
  Q_OBJECT

 public:
  explicit WindowsCheck(const QString& label, bool on = false, QWidget* parent = nullptr);

  // Draws a box of that look into `box` (a painted list's rows use it too).
  static void paintBox(QPainter& p, const QRectF& box, bool checked, bool enabled);
  // The colours of the box: its outline unchecked, its fill and tick checked.
  static QColor outline();
  static QColor tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The names of the toggle styles these widgets stand for.
using WindowsSwitchStyle = WindowsSwitch;
using WindowsCheckStyle = WindowsCheck;
