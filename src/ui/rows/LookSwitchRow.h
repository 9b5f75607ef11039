#pragma once

#include <QWidget>

#include <functional>

class TextLabel;
class WindowsSwitch;

// A row with an icon tile, a title, a wrapping line under it (always laid out,
// also when empty) and a switch. A flip of the switch writes through onChange;
// while disabled the switch keeps its value.
class LookSwitchRow : public QWidget {
  Q_OBJECT

 public:
  LookSwitchRow(const QString& icon, const QString& title, const QString& sub, bool on, bool enabled,
                std::function<void(bool)> onChange, QWidget* parent = nullptr);

  WindowsSwitch* toggle() const { return switch_; }
  TextLabel* subLabel() const { return sub_; }
  void setOn(bool on);
  bool isOn() const;
  void setSwitchEnabled(bool enabled);

 private:
  WindowsSwitch* switch_;
  TextLabel* sub_;
};
