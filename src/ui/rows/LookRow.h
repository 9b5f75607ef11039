#pragma once

#include "ui/controls/HoverButton.h"

class LookRowIcon;
class TextLabel;

// A navigation row: icon tile, title with an optional line under it, and a
// trailing chevron; highlights while hovered and runs its action on a click.
class LookRow : public HoverButton {
  Q_OBJECT

 public:
  LookRow(const QString& icon, const QString& title, const QString& sub, bool muted,
          std::function<void()> action, QWidget* parent = nullptr);

  TextLabel* titleLabel() const { return title_; }
  TextLabel* subLabel() const { return sub_; }
  LookRowIcon* rowIcon() const { return icon_; }

 private:
  LookRowIcon* icon_;
  TextLabel* title_;
  TextLabel* sub_ = nullptr;
};
