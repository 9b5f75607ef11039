#pragma once

#include "ui/paint/Paint.h"

#include <QString>

class AppModel;
class QBoxLayout;
class QVBoxLayout;
class QLayout;
class QWidget;
class TextLabel;

// Small building blocks the wallet's pages and dialogs share.
namespace WalletParts {

// Fills `page` with the frame of a wallet sub-page (back button, title,
// subtitle, support button) and returns the layout of its content column,
// whose widgets are 16 apart.
QVBoxLayout* subPageFrame(QWidget* page, AppModel& m, const QString& title, const QString& subtitle);

// Deletes every item of the layout with its widget (a page building its
// content anew for a new state).
void clear(QLayout* layout);

// A vertical stack of the given widgets with `spacing` between them, no margins.
QWidget* stack(std::initializer_list<QWidget*> children, int spacing);


// A one-line label.
TextLabel* line(const QString& text, double pt, QFont::Weight weight, Paint::Color colour);
// A label that wraps onto as many lines as it needs.
TextLabel* paragraph(const QString& text, double pt, Paint::Color colour);

}  // namespace WalletParts
