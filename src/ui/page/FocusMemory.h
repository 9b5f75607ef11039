#pragma once

#include "ui/lists/ListKey.h"

#include <QByteArray>
#include <QString>

class QWidget;

// Where the keyboard focus is within a view, told in terms that outlive the
// view's widgets, so that the focus can be found again in a view built
// afresh in its place: a page uncovered by "back", cards made again from new
// data, a dialog's opener that went while the dialog was open. A control is
// known by its class, what it says and its place among the view's controls;
// a control inside a list by the list and its record's key.
namespace FocusMemory {

struct Mark {
  // The control's place among the view's controls that take the focus,
  // enabled or not (TabStops::places).
  qsizetype place = -1;
  QByteArray kind;  // the control's class
  QString name;     // what it says: its accessible name, text or first line
  // Inside a list: the list's place among the view's lists, and the key of
  // the record whose cell held the focus.
  qsizetype list = -1;
  ListKey record;

  bool isNull() const { return place < 0 && list < 0; }
};

// The mark of `focus` within `root`; a null mark when `root` does not hold it.
Mark of(QWidget* root, const QWidget* focus);

// How closely a control must match its mark.
enum class Match {
  nameOrPlace,  // the same class saying the same, else the same class at the same place
  named,        // the same class saying the same, nothing else
};

// Gives the focus to the control of `root` that the mark names. In a list,
// the list takes it with the record's cell current; otherwise the control of
// the same class that says the same, nearest the old place, else (unless
// only a named one will do) the one of that class at the place. A control
// found that takes no focus now (disabled while its request runs, nothing
// left to move) hands on to the next one that does, else the one before.
// False when nothing matches: the caller chooses.
bool restore(QWidget* root, const Mark& mark, Match match = Match::nameOrPlace);

}  // namespace FocusMemory
