#pragma once

#include "ui/lists/ListKey.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// A widget that shows a long list of records, of which it paints or holds
// widgets only for those in sight (a grid of recycled cards, a painted list),
// says what each record is through this mixin. Its interface (RecordList)
// answers a screen reader as a list of every record, one lightweight child a
// record, made only when a reader asks for it.
class AccessibleRecords {
 public:
  // What a reader hears of one record: a card's key lines joined, and the
  // states the record shows. `checked` set makes the record checkable.
  struct Spoken {
    QString name;
    QString description;
    std::optional<bool> checked;
    bool selected = false;
    bool disabled = false;
    bool operator==(const Spoken&) const = default;
  };

  virtual ~AccessibleRecords() = default;

  virtual qsizetype recordCount() const = 0;
  // Who the record is: what it keeps while records come or go before it.
  // By default its place, for a list whose records never move.
  virtual ListKey recordKey(qsizetype index) const { return ListKey(qint64(index)); }
  // Where the record of `key` is now, -1 when it is gone; it was at `hint`.
  virtual qsizetype recordIndex(const ListKey& key, qsizetype hint) const;
  // What a reader is told of the record: the name and description go out as
  // SpokenText makes them.
  virtual Spoken spokenRecord(qsizetype index) const = 0;
  // Where the record lies in the widget, in its coordinates (also when out of sight).
  virtual QRect recordRect(qsizetype index) const = 0;
  // The record the keyboard is on, -1 for none.
  virtual qsizetype currentRecord() const = 0;
  virtual qsizetype recordAt(const QPoint& point) const = 0;
  // The records the list holds as its selection (the chosen node).
  virtual QList<qsizetype> selectedRecords() const { return {}; }
  // The widget that shows the record now, if any: its controls are the
  // record's children while it is in sight.
  virtual QWidget* recordWidget(qsizetype) const { return nullptr; }
  virtual qsizetype recordOfWidget(const QWidget*) const { return -1; }
  // A record's actions, by the names of QAccessibleActionInterface (press,
  // set focus, toggle) or a shown text of the list's own ("关闭" of a connection).
  virtual QStringList recordActions(qsizetype index) const = 0;
  virtual void doRecordAction(qsizetype index, const QString& action) = 0;
  // The role of every record: a list item, or a check box where a record is
  // checked and unchecked from the keyboard (a reader speaks that change
  // only for a check box).
  virtual QAccessible::Role recordRole() const { return QAccessible::ListItem; }
};

// The interface of a widget that is an AccessibleRecords: a list (or another
// role the maker gives) whose rows are every record. The children are made on
// demand and kept by the record's key: when the list says its records
// changed, the children of records that went are let go, the others stay the
// objects a reader knows, at their new places.
class RecordList : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  RecordList(QWidget* widget, AccessibleRecords* records, QAccessible::Role role = QAccessible::List);
  ~RecordList() override;

  // The maker for the accessibility factory, for any widget class that is an
  // AccessibleRecords.
  static QAccessibleInterface* make(QObject* object);

  // The record's child, made when first asked for; null for an index out of range.
  QAccessibleInterface* record(qsizetype index);
  // The child of a record if one was made, else null.
  QAccessibleInterface* madeRecord(qsizetype index) const;
  AccessibleRecords* records() const { return records_; }

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTableInterface: one column, a row a record.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  int columnCount() const override { return 1; }
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // Any change of the records lets go of the children of records that went.
  void modelChange(QAccessibleTableModelChangeEvent* event) override;
  void prune();
  void forget();

 private:
  AccessibleRecords* records_;
  QHash<ListKey, QAccessible::Id> made_;
};

namespace Accessibility {

// Events of a list of records; each costs nothing while no reader listens.
// The records came, went or moved: the reader asks for them again; the
// records a reader holds and that are still there stay what they were.
void recordsReset(QWidget* list);
// The keyboard moved to the record (only while the list has the focus). The
// reader is told at once of a move after a rest, and of the record the
// keyboard rests on a moment after a run of moves: a key held down does not
// bury it under a record for each step.
void recordFocused(QWidget* list, qsizetype index);
// A key held down moves the current record twenty or thirty times a second,
// and a reader told of each record falls behind by as many announcements
// (Orca was still speaking the list two minutes after the key came up). The
// moves that follow a told one within this long are told as one.
constexpr int kFocusSettleMs = 100;
// Whether the keyboard has yet to rest: a move of a run is still to be told,
// or one told a moment ago still holds back the next.
bool focusSettling();
// What a record says changed: its name, or the states in `changed`.
void recordRenamed(QWidget* list, qsizetype index);
void recordStateChanged(QWidget* list, qsizetype index, QAccessible::State changed);
// The record became the list's selection (a node chosen).
void recordSelected(QWidget* list, qsizetype index);

}  // namespace Accessibility
