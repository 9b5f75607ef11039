#pragma once

#include "ui/lists/ListKey.h"

#include <QAccessibleWidget>
#include <QPointer>

class QMenu;

// A pop-up menu opened for one record of a list (an order's card menu, a
// ticket's, a rule's, a connection's) is, to a screen reader, a child of that
// record: Qt makes every pop-up a child of the application, so a reader that
// comes back from the menu to the record finds nothing in common between the
// two but the application, and enters the window, the page and the list
// afresh (Orca names the list and counts its records one by one over the bus:
// seconds of silence in a long list). With the record as the menu's parent,
// the way back from the menu is one step to the record and nothing more.
//
// The menu belongs to the record whose widget holds it (a card's own menu),
// or, parented on the list itself (a painted list), to the list's current
// record, as it was when a reader first asked. It reads as Qt's own menu
// does: a pop-up menu whose children are its entries.
class RecordMenu : public QAccessibleWidget {
 public:
  RecordMenu(QMenu* menu, QWidget* list, ListKey key, qsizetype index);

  // The maker for the accessibility factory: an interface for a menu opened
  // for a record, null for any other menu (Qt's own).
  static QAccessibleInterface* make(QObject* object);
  // The open pop-up menu that belongs to the record of `key` in `list`, if any.
  static QAccessibleInterface* openFor(const QWidget* list, const ListKey& key);

  QMenu* menu() const;
  bool belongsTo(const QWidget* list, const ListKey& key) const;

  QAccessibleInterface* parent() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text kind) const override;

 private:
  QPointer<QWidget> list_;
  const ListKey key_;
  // Where the record was last: where the list looks first.
  mutable qsizetype index_;
};
