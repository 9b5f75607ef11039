#pragma once

#include <QAbstractButton>
#include <QCheckBox>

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

// A check box beside its own label, in the platform's look.
class WindowsCheck : public QCheckBox {
  Q_OBJECT

 public:
  explicit WindowsCheck(const QString& label, bool on = false, QWidget* parent = nullptr);
};

// The names of the toggle styles these widgets stand for.
using WindowsSwitchStyle = WindowsSwitch;
using WindowsCheckStyle = WindowsCheck;
