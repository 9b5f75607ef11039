#pragma once

#include "ui/paint/Paint.h"

#include <QString>

#include <functional>

class QLayout;
class QVBoxLayout;
class QWidget;
class EmptyCard;
class TextLabel;

// Small building blocks the shop's pages share.
namespace ShopParts {

// A vertical layout of owner without margins or spacing.
QVBoxLayout* stack(QWidget* owner);

// A text label; wrapping ones grow as tall as their text needs.
TextLabel* text(const QString& text, double pt, QFont::Weight weight, Paint::Color color,
                bool wrap = false);

// The card of a page whose first load failed: the message and "重试".
EmptyCard* failedCard(const QString& title, const QString& message, std::function<void()> retry);

// Content on a card at most maxWidth wide, centred in the width it gets,
// inset h left and right and v above and below.
QWidget* centeredCard(QWidget* content, double maxWidth, double h, double v);

// Removes every item of the layout; the widgets go away once control returns
// to the event loop, so a button may empty the layout it sits in.
void clear(QLayout* layout);

}  // namespace ShopParts
