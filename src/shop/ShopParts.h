#pragma once

#include "ui/Paint.h"

#include <QString>

class QLayout;
class QWidget;
class TextLabel;

// Small building blocks the shop's pages share.
namespace ShopParts {

// A text label; wrapping ones grow as tall as their text needs.
TextLabel* text(const QString& text, double pt, QFont::Weight weight, Paint::Color color,
                bool wrap = false);

// Holds a child with space above and below it, so that hiding the holder
// takes the space along.
QWidget* padded(QWidget* child, int top, int bottom);

// Content on a card at most maxWidth wide, centred in the width it gets,
// inset h left and right and v above and below.
QWidget* centeredCard(QWidget* content, double maxWidth, double h, double v);

// Removes every item of the layout; the widgets go away once control returns
// to the event loop, so a button may empty the layout it sits in.
void clear(QLayout* layout);

}  // namespace ShopParts
