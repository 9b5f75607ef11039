#pragma once

#include "ui/Card.h"

#include <functional>
#include <optional>

class StyledButton;
class TextLabel;

// The placeholder panel of the lists that can be empty (notices, live
// connections): an icon in a soft circle, a title, a short centred text and,
// when the caller gives a label, a compact outlined button. Texts are shown
// exactly as passed: the caller translates them.
class ActivityEmpty : public Card {
  Q_OBJECT

 public:
  ActivityEmpty(const QString& icon, const QString& title, const QString& text,
                std::optional<QString> action = std::nullopt, std::function<void()> onAction = {},
                QWidget* parent = nullptr);

  QString title() const;
  QString text() const;
  // Absent without an action label.
  StyledButton* actionButton() const { return button_; }

 private:
  TextLabel* title_;
  TextLabel* text_;
  StyledButton* button_ = nullptr;
};
