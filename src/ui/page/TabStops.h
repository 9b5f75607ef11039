#pragma once

#include <QList>

class QWidget;

// The order in which Tab walks a page, and where the focus goes when a view
// takes the place of the one that held it.
//
// Qt's own chain follows when each control joined the window, so a part
// built later (the payment methods when their answer comes, a card built
// anew) would be reached only after the sidebar; here the order is that of
// the views that hold the controls: a parent's children in the order they
// joined it, depth first.
namespace TabStops {

// The controls under `root` that Tab reaches, in that order. `marker`, when
// it lies under `root`, is listed at its place even when Tab would pass it
// (a page that holds the focus while it loads), so that the next stop after
// it can be found.
QList<QWidget*> under(QWidget* root, const QWidget* marker = nullptr);

// The first control under `root` that Tab reaches, or null.
QWidget* first(QWidget* root);

// Gives the focus to the first control of `view`, or to `view` itself while
// it has none (a page still loading): the keyboard goes on from there.
void focusFirst(QWidget* view);

// Whether `ancestor` is `widget` or holds it.
bool holds(const QWidget* ancestor, const QWidget* widget);

// Marks `ring` as a view that Tab goes round and never leaves (a dialog's
// content over the dimmed page). A list that hands the focus on to the next
// control by itself keeps to the ring it lies in.
void setRing(QWidget* ring);
// The ring that holds `widget`, or null.
QWidget* ringOf(const QWidget* widget);

}  // namespace TabStops
