#pragma once

#include "ui/paint/Card.h"

#include <functional>
#include <optional>

class StyledButton;

// The card shown when a list or page has nothing to show: an icon, a title, a
// centred wrapping text and, only when both a label and a handler are given,
// an outlined action button.
class EmptyCard : public Card {
  Q_OBJECT

 public:
  EmptyCard(const QString& icon, const QString& title, const QString& text,
            std::optional<QString> action = std::nullopt, std::function<void()> onAction = {},
            QWidget* parent = nullptr);

  StyledButton* actionButton() const { return button_; }

 protected:
  // The icon's own frame height; the row-style panel leaves it to the glyph.
  EmptyCard(bool iconFrame, const QString& icon, const QString& title, const QString& text,
            std::optional<QString> action, std::function<void()> onAction, QWidget* parent);

 private:
  StyledButton* button_ = nullptr;
};

// The empty-state panel of the row-style controls; the same look.
class LookEmpty : public EmptyCard {
  Q_OBJECT

 public:
  LookEmpty(const QString& icon, const QString& title, const QString& text,
            std::optional<QString> action = std::nullopt, std::function<void()> onAction = {},
            QWidget* parent = nullptr);
};
