#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The colour palette of the interface. Every palette colour has a light and a
// dark variant; the functions below resolve it for the appearance in effect at
// the moment they are called, so views read them each time they paint and a
// switch between light and dark recolours everything on the next repaint.
// Main thread only.
namespace Theme {

// The one input of the palette: whether the dark appearance is in effect. The
// appearance layer of the model sets it (forced light or dark, or following
// the system); light until then.
void setDark(bool dark);
bool isDark();

// A palette colour with both of its variants.
struct Dyn {
  QColor dark;
  QColor light;
  QColor resolve(bool darkAppearance) const { return darkAppearance ? dark : light; }
  QColor resolve() const { return resolve(isDark()); }
};

// Palette, resolved for the current appearance.
QColor bg();
QColor surface();
QColor surfaceTint();
QColor text();
QColor secondary();
// Placeholders and hints: text that must be read, at 4.5:1 on every fill.
QColor faint();
// Disabled text and chevrons: lighter than the secondary text, so that a
// disabled control looks disabled. Not for text that must be read.
QColor dim();
QColor border();
QColor cardBorder();
QColor markBorder();
// The outline that tells a control apart from what it stands on (fields,
// tiles, selects, a switch that is off): 3:1 against every fill it meets,
// where Theme::border's 1.2:1 serves dividers and boxes.
QColor controlBorder();
QColor accentSoft();
// The fill behind selected text (fields, the log, a notice's body) and behind
// a menu's highlighted entry: 1.5:1 against the box it lies in, so a
// selection shows, with the text on it still at 4.5:1.
QColor selection();
QColor good();
QColor online();
QColor danger();
QColor warning();
QColor link();
// Text and icons on a soft fill that turns Theme::border while hovered (a soft
// button, the pending-order strip): the link's colour a shade further from
// that fill, so that it reads at 4.5:1 on it as on the fill at rest.
QColor softInk();
QColor meterNeutral();

// Text and icons on the accent colour: white in both appearances.
QColor onCta();
// Circle and glyph of a placeholder icon.
QColor iconBg();
QColor iconInk();

// Brand-dependent colours, computed from brand() each time they are read.
// The accent of primary buttons, switches and selected tiles: the brand colour,
// else #2D3946, the same in both appearances.
QColor cta();
// The fill of primary buttons and the border of a selected tile: cta(),
// except in the dark appearance without a brand colour, where #2D3946 can
// hardly be told from the dark surfaces; there a light slate stands out.
QColor primary();
// Text and icons on primary(): white, dark on the light slate.
QColor onPrimary();
// The keyboard focus ring of buttons, tiles, rows and links.
QColor focusRing();
// The power button's outer ring while hovered and enabled.
QColor powerRing();
// The filled part of usage meters.
QColor meter();

// Both variants of the palette colours, for code that paints for a given
// appearance rather than the current one.
Dyn bgDyn();
Dyn surfaceDyn();
Dyn meterNeutralDyn();
Dyn meterDyn();
Dyn powerRingDyn();

// The provider's brand colour; absent at start and whenever the provider gives
// none or one that does not parse.
std::optional<QColor> brand();
void setBrand(const std::optional<QColor>& colour);

// "#RRGGBB" or "RRGGBB", blanks around it allowed; anything else gives nothing.
std::optional<QColor> parse(const std::optional<QString>& text);

// The contrast ratio of two opaque colours as WCAG 2 defines it, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

// Whether a brand colour stays readable as a meter colour on the given
// background and surface: enough chroma and luminance, not red, and a contrast
// of at least 1.8 against both.
bool meterUsable(const QColor& brand, const QColor& bg, const QColor& surface);

}  // namespace Theme
