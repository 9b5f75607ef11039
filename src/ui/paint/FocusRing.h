#pragma once

#include <QMargins>
#include <QRectF>

class QPainter;
class QWidget;

// The one keyboard focus indicator of the interface: a 2-point ring in the
// accent colour (Theme::focusRing), shown only while the user moves about
// with the keyboard. A key press turns that on and a mouse press off, so a
// click never leaves a ring behind.
//
// Widgets that take the focus call attach() once: a ring then follows them
// outside their edge, 2 apart, whenever they have the focus from the
// keyboard (inside their edge where no room is left around them). Views that
// paint rows themselves, such as virtualised lists, ask shows() for their own
// focus and draw() the ring around the current row.
namespace FocusRing {

// The ring around `widget` while it has the keyboard's focus. `radius` is the
// corner radius of the shape the ring follows, `inset` where that shape lies
// within the widget's rectangle (a circle inside a wider halo).
void attach(QWidget* widget, double radius, QMargins inset = {});

// Whether the last input was the keyboard.
bool keyboardMode();
// Shows the focused control's ring as a key press would, until the next
// pointer press: for a focus given where the keyboard acts next (the button
// a confirmation starts on).
void showKeyboardFocus();
// Whether `widget` has the focus and the keyboard is in use: its ring shows.
bool shows(const QWidget* widget);

// Draws the ring along the inside of `rect`, around a shape of `radius`.
void draw(QPainter& p, const QRectF& rect, double radius);

// The width of the ring and the gap between it and the shape it surrounds.
constexpr double kWidth = 2;
constexpr double kGap = 2;
// The line of the surface colour inside a ring that lies over the widget.
constexpr double kInnerLine = 1.5;

}  // namespace FocusRing
