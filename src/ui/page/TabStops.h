#pragma once

#include <QList>

class QWidget;

// The order in which Tab walks a page, and where the focus goes when a view
// takes the place of the one that held it.
//
// Qt's own chain follows when each control joined the window, so a part
// built later (the payment methods when their answer comes, a card built
// anew) would be reached only after the sidebar; here the order is the
// reading order of the views that hold the controls, depth first: a parent's
// children in the order its layout holds them (a card made again and put
// back in its place is read there), then any others in the order they
// joined it.
namespace TabStops {

// The controls under `root` that Tab reaches, in that order. `marker`, when
// it lies under `root`, is listed at its place even when Tab would pass it
// (a page that holds the focus while it loads), so that the next stop after
// it can be found.
QList<QWidget*> under(QWidget* root, const QWidget* marker = nullptr);

// The controls under `root` that Tab reaches or would reach when enabled, in
// the same order: the places of a view's controls, whatever their state.
QList<QWidget*> places(QWidget* root);

// Whether Tab reaches `widget` now (shown or not).
bool isStop(const QWidget* widget);

// The first control under `root` that Tab reaches, or null.
QWidget* first(QWidget* root);

// Gives the focus to the first control of `view`, or to `view` itself while
// it has none (a page still loading): the keyboard goes on from there. A
// view with an entry (see markEntry) starts there instead; while the entry
// cannot take the focus yet, the first control holds it and hands it on to
// the entry as soon as it can, unless the focus has moved meanwhile.
void focusFirst(QWidget* view);

// Marks `control` as where the keyboard starts in the view that holds it,
// when the view takes the focus as a whole: its main control (the home
// screen's power button), not its first one (the notice bell).
void markEntry(QWidget* control);

// The stop after `from` under `root` (before it when `next` is false), round
// and round; `from` need not be a stop itself (a page that holds the focus
// while it loads, a list's cell). Null when there is none to go to.
QWidget* step(QWidget* root, const QWidget* from, bool next);

// Marks `root` as a view that walks its controls with Tab in this order (the
// main window's content), and finds the nearest such view around a widget:
// a list inside it leaves its cells for the next stop of that order.
void walkInOrder(QWidget* root);
QWidget* orderedRoot(const QWidget* widget);

// Whether `ancestor` is `widget` or holds it.
bool holds(const QWidget* ancestor, const QWidget* widget);

// Marks `ring` as a view that Tab goes round and never leaves (a dialog's
// content over the dimmed page). A list that hands the focus on to the next
// control by itself keeps to the ring it lies in.
void setRing(QWidget* ring);
// The ring that holds `widget`, or null.
QWidget* ringOf(const QWidget* widget);

}  // namespace TabStops
