/*
 * Builds Qt palettes from the theme's current colours and puts them on widgets. The window palette
 * is the base, and the menu palette is a copy of it with two roles changed. Both are built afresh
 * on each call, so a palette already set on a widget keeps its old colours until it is set again.
 * Updates made while painting or before a menu opens go through one comparison that skips equal
 * palettes.
 */
#include "ui/paint/ThemePalette.h"

#include "base/Theme.h"

#include <QMenu>
#include <QWidget>

namespace ThemePalette {

namespace {

void setAll(QPalette& pal, QPalette::ColorRole role, const QColor& colour, const QColor& disabled) {
  pal.setColor(QPalette::Active, role, colour);
  pal.setColor(QPalette::Inactive, role, colour);
  pal.setColor(QPalette::Disabled, role, disabled);
}

void setAll(QPalette& pal, QPalette::ColorRole role, const QColor& colour) { setAll(pal, role, colour, colour); }

// Setting a palette relays the widget out: only a changed one is set.
void setChanged(QWidget* widget, const QPalette& pal) {
  if (pal != widget->palette()) widget->setPalette(pal);
}

}  // namespace

QPalette window() {
  QPalette pal;
  setAll(pal, QPalette::Window, Theme::bg());
  setAll(pal, QPalette::Base, Theme::surface());
  setAll(pal, QPalette::AlternateBase, Theme::surfaceTint());
  setAll(pal, QPalette::Button, Theme::surface());
  setAll(pal, QPalette::ToolTipBase, Theme::surface());
  // The text roles alone get a separate colour for the disabled state; the other roles here look
  // the same in all three.
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText})
    setAll(pal, role, Theme::text(), Theme::dim());
  setAll(pal, QPalette::PlaceholderText, Theme::faint());
  setAll(pal, QPalette::Light, Theme::surface());
  setAll(pal, QPalette::Midlight, Theme::border());
  setAll(pal, QPalette::Mid, Theme::border());
  setAll(pal, QPalette::Dark, Theme::markBorder());
  setAll(pal, QPalette::Shadow, QColor(0, 0, 0, Theme::isDark() ? 160 : 60));
  setAll(pal, QPalette::Link, Theme::link());
  // Selected text in every field and selectable text.
  setAll(pal, QPalette::Highlight, Theme::selection());
  setAll(pal, QPalette::HighlightedText, Theme::text());
  return pal;
}

QPalette menu() {
  QPalette pal = window();
  setAll(pal, QPalette::Window, Theme::surface());
  // The style etches disabled entries with the light colour: none here.
  pal.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
  return pal;
}

void follow(QWidget* widget, std::initializer_list<Colour> colours) {
  // Starts from the widget's own palette, so roles that are not listed keep their colours.
  QPalette pal = widget->palette();
  for (const Colour& c : colours) setAll(pal, c.role, c.colour, c.disabled);
  setChanged(widget, pal);
}

void followInMenu(QWidget* widget) {
  auto* m = qobject_cast<QMenu*>(widget);
  // Anything that is not a QMenu, null included, is left alone.
  if (!m) return;
  m->setPalette(menu());
  // The menu is also the context of the connection, so the handler goes away with it and never
  // runs on a deleted menu.
  QObject::connect(m, &QMenu::aboutToShow, m, [m] { setChanged(m, menu()); });
}

}  // namespace ThemePalette
