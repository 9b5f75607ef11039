#pragma once

#include <QPalette>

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

// Sets `menu()` on a menu each time it is about to open, so that it
// follows the appearance.
void followInMenu(QWidget* menu);

}  // namespace ThemePalette
