/*
 * Turns each named style into a ButtonLook through a conversion operator, so a style can be passed
 * where a look is expected. The filled and outlined styles go through two helpers that take the
 * sizes that differ, while the soft, text and link styles start from a default look and set their
 * own fields. Theme colours are stored as functions without being called, so no colour value is
 * fixed here.
 */
#include "ui/controls/ButtonStyles.h"

#include "base/Theme.h"

namespace {

// The filled accent button shared by the primary styles.
ButtonLook accentLook(double pt, double minWidth, double minHeight, bool full) {
  ButtonLook l;
  l.pt = pt;
  l.weight = QFont::DemiBold;
  l.label = Theme::onPrimary;
  l.padX = 18;
  l.minWidth = minWidth;
  l.minHeight = minHeight;
  l.full = full;
  l.radius = 9;
  l.fill = Theme::primary;
  // No hoverFill is set, so hovering keeps this fill at 88% opacity.
  l.hoverFillOpacity = 0.88;
  l.dimsWhenDisabled = true;
  return l;
}

// The outlined button shared by the secondary styles.
ButtonLook outlinedLook(double padX, double minWidth, double minHeight, bool full) {
  ButtonLook l;
  l.pt = 13;
  l.weight = QFont::Medium;
  l.label = Theme::link;
  l.padX = padX;
  l.minWidth = minWidth;
  l.minHeight = minHeight;
  l.full = full;
  l.radius = 9;
  l.fill = Theme::surface;
  l.hoverFill = Theme::accentSoft;
  l.stroke = Theme::border;
  l.dimsWhenDisabled = true;
  return l;
}

}  // namespace

PrimaryButtonStyle::operator ButtonLook() const { return accentLook(13, 0, 40, full); }

GhostButtonStyle::operator ButtonLook() const {
  // Compact trims both inset and height: 14 and 34 instead of 16 and 40.
  return outlinedLook(compact ? 14 : 16, 0, compact ? 34 : 40, false);
}

SoftButtonStyle::operator ButtonLook() const {
  ButtonLook l;
  l.pt = 12;
  l.weight = QFont::Medium;
  l.label = Theme::softInk;
  l.padX = 12;
  l.minHeight = 30;
  l.radius = 8;
  l.fill = Theme::accentSoft;
  l.hoverFill = Theme::border;
  return l;
}

TextButtonStyle::operator ButtonLook() const {
  ButtonLook l;
  l.pt = 12;
  l.weight = QFont::Medium;
  // An unset colour falls back to the link colour; the explicit Paint::Color gives both branches
  // of the conditional one type.
  l.label = color ? color : Paint::Color(Theme::link);
  l.padX = 6;
  l.padY = 6;
  l.radius = 7;
  l.fill = Paint::fixed(Qt::transparent);
  l.hoverFill = Theme::accentSoft;
  return l;
}

LinkButtonStyle::operator ButtonLook() const {
  ButtonLook l;
  l.pt = 0;
  l.label = color ? color : Paint::Color(Theme::link);
  l.tracksHover = false;
  l.pressedLabelOpacity = 0.6;
  return l;
}

LookAuthPrimary::operator ButtonLook() const {
  ButtonLook l = accentLook(14, 0, 42, true);
  // Replaces the inset of 18 that accentLook has just set.
  l.padX = 0;
  return l;
}

LookDialogPrimary::operator ButtonLook() const { return accentLook(13, 96, 40, false); }

LookDialogSecondary::operator ButtonLook() const { return outlinedLook(16, 80, 40, false); }

LookWideSecondary::operator ButtonLook() const { return outlinedLook(0, 0, 40, true); }

DialogPrimaryStyle::operator ButtonLook() const { return accentLook(13, minWidth, height, full); }

ShopSecondaryStyle::operator ButtonLook() const { return outlinedLook(16, 0, height, true); }
