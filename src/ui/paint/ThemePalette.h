#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

class QWidget;

// The theme's colours as a Qt palette, for the widgets that Qt draws itself
// (menus, the menu bar, check boxes) and that would otherwise keep the
// platform's light colours on a dark window. Set on windows and menus, never
// on the application: following the system reads the application palette.
namespace ThemePalette {

// The palette of a window's content in the current appearance.
QPalette window();
// The palette of a pop-up menu: the surface, with a soft highlight.
QPalette menu();

// One colour of a widget's palette, in every state; the disabled state may
// take another.
struct Colour {
  Colour(QPalette::ColorRole role, QColor colour) : Colour(role, colour, colour) {}
  Colour(QPalette::ColorRole role, QColor colour, QColor disabled)
      : role(role), colour(colour), disabled(disabled) {}

  QPalette::ColorRole role;
  QColor colour;
  QColor disabled;
};

// Gives a widget these colours in its palette. A widget that Qt draws with
// its palette calls it as it paints, so that it follows the appearance; the
// palette is set only when a colour changed, as setting one relays the widget
// out.
void follow(QWidget* widget, std::initializer_list<Colour> colours);

// Sets `menu()` on a menu each time it is about to open, so that it
// follows the appearance.
void followInMenu(QWidget* menu);

}  // namespace ThemePalette
