#pragma once

#include "ui/paint/Paint.h"

// The look of a StyledButton: font, colours, insets, size and its hover,
// pressed and disabled feedback. Built from one of the named styles below.
struct ButtonLook {
  double pt = 13;  // 0: the button's own font
  QFont::Weight weight = QFont::Normal;
  Paint::Color label;
  double padX = 0;
  double padY = 0;
  double minWidth = 0;
  double minHeight = 0;
  bool full = false;  // stretches over the available width
  double radius = 0;
  Paint::Color fill;       // absent: no background
  Paint::Color hoverFill;  // absent: the fill, dimmed by hoverFillOpacity
  double hoverFillOpacity = 1;
  Paint::Color stroke;  // absent: no outline
  bool dimsWhenDisabled = false;
  bool tracksHover = true;
  double pressedLabelOpacity = 1;
  bool wraps = false;  // a label that does not fit takes more lines instead of an ellipsis
};

// Filled primary button in the accent colour.
struct PrimaryButtonStyle {
  bool full = false;
  operator ButtonLook() const;
};

// Outlined secondary button.
struct GhostButtonStyle {
  bool compact = false;
  operator ButtonLook() const;
};

// Small tinted button.
struct SoftButtonStyle {
  operator ButtonLook() const;
};

// A text that highlights while hovered.
struct TextButtonStyle {
  Paint::Color color;
  operator ButtonLook() const;
};

// A bare text that dims while pressed.
struct LinkButtonStyle {
  Paint::Color color;
  operator ButtonLook() const;
};

// The primary button of the sign-in screens: full width, 42 high.
struct LookAuthPrimary {
  operator ButtonLook() const;
};

// The three buttons of plain dialogs and action rows.
struct LookDialogPrimary {
  operator ButtonLook() const;
};
struct LookDialogSecondary {
  operator ButtonLook() const;
};
struct LookWideSecondary {
  operator ButtonLook() const;
};

// The primary button of the shop dialogs and pages.
struct DialogPrimaryStyle {
  double height = 40;
  double minWidth = 96;
  bool full = false;
  operator ButtonLook() const;
};

// The outlined full-width button of the shop and wallet screens.
struct ShopSecondaryStyle {
  double height = 40;
  operator ButtonLook() const;
};
