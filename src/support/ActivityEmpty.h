#pragma once

#include "ui/paint/Card.h"

#include <functional>
#include <optional>

class StyledButton;
class TextLabel;

// The placeholder panel of lists that have nothing to show (notices, live
// connections; loading, empty, failed): an icon in a circle, a title, a
// centred text and, only when the caller gives an action label, a compact
// outlined button. The texts are shown as passed: the caller translates them.
class ActivityEmpty : public Card {
  Q_OBJECT

 public:
  ActivityEmpty(const QString& icon, const QString& title, const QString& text,
                std::optional<QString> action = std::nullopt, std::function<void()> onAction = {},
                QWidget* parent = nullptr);

  TextLabel* titleLabel() const { return title_; }
  TextLabel* textLabel() const { return text_; }
  // Null without an action label.
  StyledButton* actionButton() const { return button_; }

 private:
  class Badge;
  TextLabel* title_;
  TextLabel* text_;
  StyledButton* button_ = nullptr;
};
