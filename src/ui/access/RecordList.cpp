#include "ui/access/RecordList.h"

#include "ui/access/ReaderEvents.h"

#include <QAccessibleActionInterface>
#include <QAccessibleTableCellInterface>
#include <QWidget>
#include <QWindow>

namespace {

// A record's text can come from the core at any length (a 1 MB message); a
// reader gets the start of it, as a card shows the start.
constexpr qsizetype kSpokenLength = 1000;

QString bounded(QString text) {
  if (text.size() <= kSpokenLength) return text;
  qsizetype end = kSpokenLength;
  if (text.at(end - 1).isHighSurrogate()) --end;
  text.truncate(end);
  return text + QChar(0x2026);
}

// One record of a list: not tied to a widget, so that it stays the same
// record while the list's widgets are reused for others. It reads everything
// from the list when asked.
class RecordItem : public QAccessibleInterface,
                   public QAccessibleActionInterface,
                   public QAccessibleTableCellInterface {
 public:
  RecordItem(QWidget* list, AccessibleRecords* records, qsizetype index)
      : list_(list), records_(records), index_(index) {}

  qsizetype index() const { return index_; }

  bool isValid() const override { return list_ && index_ < records_->recordCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const QWidget* top = list_ ? list_->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return list_ ? QAccessible::queryAccessibleInterface(list_) : nullptr;
  }

  // While a widget shows the record, its controls (an order's buttons) are
  // the record's children.
  QAccessibleInterface* shown() const {
    if (!isValid()) return nullptr;
    QWidget* widget = records_->recordWidget(index_);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  }
  int childCount() const override {
    QAccessibleInterface* cell = shown();
    return cell ? cell->childCount() : 0;
  }
  QAccessibleInterface* child(int index) const override {
    QAccessibleInterface* cell = shown();
    return cell ? cell->child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    QAccessibleInterface* cell = shown();
    return cell ? cell->indexOfChild(child) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* cell = shown();
    return cell ? cell->childAt(x, y) : nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
        return bounded(records_->spokenRecord(index_).name);
      case QAccessible::Description:
        return bounded(records_->spokenRecord(index_).description);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = records_->recordRect(index_);
    return QRect(list_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return records_->recordRole(); }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const AccessibleRecords::Spoken spoken = records_->spokenRecord(index_);
    // A list the keyboard can enter; a record of it is chosen by moving there.
    s.focusable = list_->focusPolicy() != Qt::NoFocus;
    s.selectable = s.focusable;
    s.focused = list_->hasFocus() && records_->currentRecord() == index_;
    s.active = records_->currentRecord() == index_;
    s.selected = spoken.selected;
    if (spoken.checked) {
      s.checkable = true;
      s.checked = *spoken.checked;
    }
    const QRect r = records_->recordRect(index_);
    s.invisible = !list_->isVisible();
    s.offscreen = s.invisible || !list_->visibleRegion().intersects(r);
    s.disabled = spoken.disabled || !list_->isEnabled();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override {
    return isValid() ? records_->recordActions(index_) : QStringList();
  }
  QString localizedActionName(const QString& name) const override {
    // A list's own action is already the text it shows.
    const QString standard = QAccessibleActionInterface::localizedActionName(name);
    return standard.isEmpty() ? name : standard;
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (isValid() && records_->recordActions(index_).contains(name))
      records_->doRecordAction(index_, name);
  }

  bool isSelected() const override { return isValid() && records_->spokenRecord(index_).selected; }
  int columnExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int rowIndex() const override { return int(index_); }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<QWidget> list_;
  AccessibleRecords* records_;
  const qsizetype index_;
};

RecordList* listOf(QWidget* list) {
  if (!Accessibility::listening() || !list) return nullptr;
  return dynamic_cast<RecordList*>(QAccessible::queryAccessibleInterface(list));
}

// The record's interface, made if a reader has not asked for it yet.
QAccessibleInterface* recordOf(QWidget* list, qsizetype index) {
  RecordList* records = listOf(list);
  return records ? records->record(index) : nullptr;
}

}  // namespace

RecordList::RecordList(QWidget* widget, AccessibleRecords* records, QAccessible::Role role)
    : QAccessibleWidget(widget, role), records_(records) {}

RecordList::~RecordList() { forget(); }

QAccessibleInterface* RecordList::make(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  auto* records = dynamic_cast<AccessibleRecords*>(object);
  return widget && records ? new RecordList(widget, records) : nullptr;
}

QAccessibleInterface* RecordList::record(qsizetype index) {
  if (index < 0 || index >= records_->recordCount()) return nullptr;
  if (QAccessibleInterface* made = madeRecord(index)) return made;
  auto* item = new RecordItem(widget(), records_, index);
  made_.insert(index, QAccessible::registerAccessibleInterface(item));
  return item;
}

QAccessibleInterface* RecordList::madeRecord(qsizetype index) const {
  const auto found = made_.constFind(index);
  return found == made_.constEnd() ? nullptr : QAccessible::accessibleInterface(*found);
}

void RecordList::forget() {
  for (const QAccessible::Id id : std::as_const(made_)) QAccessible::deleteAccessibleInterface(id);
  made_.clear();
}

int RecordList::childCount() const { return int(std::min<qsizetype>(records_->recordCount(), INT_MAX)); }

QAccessibleInterface* RecordList::child(int index) const {
  // Making a child changes no state a reader sees.
  return const_cast<RecordList*>(this)->record(index);
}

int RecordList::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  if (const auto* item = dynamic_cast<const RecordItem*>(child)) {
    return madeRecord(item->index()) == child ? int(item->index()) : -1;
  }
  // A control of a record's widget asks its way up through the widget.
  const auto* widget = qobject_cast<const QWidget*>(child->object());
  return widget ? int(records_->recordOfWidget(widget)) : -1;
}

QAccessibleInterface* RecordList::childAt(int x, int y) const {
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  if (!widget()->rect().contains(local)) return nullptr;
  return child(int(records_->recordAt(local)));
}

QAccessibleInterface* RecordList::focusChild() const {
  if (widget()->hasFocus()) return child(int(records_->currentRecord()));
  return QAccessibleWidget::focusChild();
}

void* RecordList::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* RecordList::cellAt(int row, int column) const {
  return column == 0 ? child(row) : nullptr;
}

int RecordList::selectedCellCount() const { return selectedRowCount(); }

QList<QAccessibleInterface*> RecordList::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  for (const int row : selectedRows()) {
    if (QAccessibleInterface* cell = child(row)) cells.append(cell);
  }
  return cells;
}

int RecordList::selectedRowCount() const { return int(selectedRows().size()); }

int RecordList::rowCount() const { return childCount(); }

QList<int> RecordList::selectedRows() const {
  QList<int> rows;
  for (const qsizetype index : records_->selectedRecords()) rows.append(int(index));
  return rows;
}

bool RecordList::isRowSelected(int row) const { return records_->selectedRecords().contains(row); }

void RecordList::modelChange(QAccessibleTableModelChangeEvent*) { forget(); }

namespace Accessibility {

void recordsReset(QWidget* list) {
  RecordList* records = listOf(list);
  if (!records) return;
  // Qt lets go of them too, but only while its bridge listens.
  records->forget();
  QAccessibleTableModelChangeEvent event(list, QAccessibleTableModelChangeEvent::ModelReset);
  send(event);
}

void recordFocused(QWidget* list, qsizetype index) {
  if (!list || !list->hasFocus()) return;
  QAccessibleInterface* item = recordOf(list, index);
  if (!item) return;
  QAccessibleEvent event(item, QAccessible::Focus);
  send(event);
}

void recordRenamed(QWidget* list, qsizetype index) {
  RecordList* records = listOf(list);
  // No reader has heard of a record it never asked for.
  QAccessibleInterface* item = records ? records->madeRecord(index) : nullptr;
  if (!item) return;
  QAccessibleEvent event(item, QAccessible::NameChanged);
  send(event);
}

void recordStateChanged(QWidget* list, qsizetype index, QAccessible::State changed) {
  if (QAccessibleInterface* item = recordOf(list, index)) {
    QAccessibleStateChangeEvent event(item, changed);
    send(event);
  }
}

void recordSelected(QWidget* list, qsizetype index) {
  if (QAccessibleInterface* item = recordOf(list, index)) {
    QAccessibleEvent event(item, QAccessible::Selection);
    send(event);
  }
}

}  // namespace Accessibility
