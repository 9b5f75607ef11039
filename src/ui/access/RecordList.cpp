#include "ui/access/RecordList.h"

#include "ui/access/ReaderEvents.h"
#include "ui/access/RecordMenu.h"
#include "ui/access/SpokenText.h"

#include <QAccessibleActionInterface>
#include <QAccessibleTableCellInterface>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// One record of a list: not tied to a widget, so that it stays the same
// record while the list's widgets are reused for others, nor to a place, so
// that it stays the same record while others come or go before it (a reader
// that holds it, as the focus, keeps what it holds). It reads everything from
// the list when asked.
class RecordItem : public QAccessibleInterface,
                   public QAccessibleActionInterface,
                   public QAccessibleTableCellInterface {
 public:
  RecordItem(QWidget* list, AccessibleRecords* records, ListKey key, qsizetype index)
      : list_(list), records_(records), key_(std::move(key)), index_(index) {}

  const ListKey& key() const { return key_; }
  // Where the record is now; -1 once it is gone.
  qsizetype index() const {
    if (!list_) return -1;
    index_ = records_->recordIndex(key_, index_);
    return index_;
  }

  bool isValid() const override { return index() >= 0; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const QWidget* top = list_ ? list_->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return list_ ? QAccessible::queryAccessibleInterface(list_) : nullptr;
  }

  // While a widget shows the record, its controls (an order's buttons) are
  // the record's children, and after them the record's menu while it is open.
  QAccessibleInterface* shown() const {
    if (!isValid()) return nullptr;
    QWidget* widget = records_->recordWidget(index());
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  }
  QAccessibleInterface* menu() const {
    return isValid() ? RecordMenu::openFor(list_, key_) : nullptr;
  }
  int shownCount() const {
    QAccessibleInterface* cell = shown();
    return cell ? cell->childCount() : 0;
  }
  int childCount() const override { return shownCount() + (menu() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int shownCount = this->shownCount();
    if (index == shownCount) return menu();
    QAccessibleInterface* cell = shown();
    return cell ? cell->child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child == menu()) return shownCount();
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
        return SpokenText::of(records_->spokenRecord(index()).name);
      case QAccessible::Description:
        return SpokenText::of(records_->spokenRecord(index()).description);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = records_->recordRect(index());
    return QRect(list_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return records_->recordRole(); }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const qsizetype index = this->index();
    const AccessibleRecords::Spoken spoken = records_->spokenRecord(index);
    // A list the keyboard can enter; a record of it is chosen by moving there.
    s.focusable = list_->focusPolicy() != Qt::NoFocus;
    s.selectable = s.focusable;
    s.focused = list_->hasFocus() && records_->currentRecord() == index;
    s.active = records_->currentRecord() == index;
    s.selected = spoken.selected;
    if (spoken.checked) {
      s.checkable = true;
      s.checked = *spoken.checked;
    }
    const QRect r = records_->recordRect(index);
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
    const qsizetype index = this->index();
    return index >= 0 ? records_->recordActions(index) : QStringList();
  }
  QString localizedActionName(const QString& name) const override {
    // A list's own action is already the text it shows.
    const QString standard = QAccessibleActionInterface::localizedActionName(name);
    return standard.isEmpty() ? name : standard;
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    const qsizetype index = this->index();
    if (index >= 0 && records_->recordActions(index).contains(name))
      records_->doRecordAction(index, name);
  }

  bool isSelected() const override {
    const qsizetype index = this->index();
    return index >= 0 && records_->spokenRecord(index).selected;
  }
  int columnExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int rowIndex() const override { return int(index()); }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  QPointer<QWidget> list_;
  AccessibleRecords* records_;
  const ListKey key_;
  // Where it was last: where the list looks first.
  mutable qsizetype index_;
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

qsizetype AccessibleRecords::recordIndex(const ListKey& key, qsizetype hint) const {
  const qsizetype n = recordCount();
  if (hint >= 0 && hint < n && recordKey(hint) == key) return hint;
  // Out from where it was, both ways: a record moves little in a refresh.
  for (qsizetype step = 1; step <= n; ++step) {
    const qsizetype below = hint + step;
    const qsizetype above = hint - step;
    if (below >= n && above < 0) break;
    if (below >= 0 && below < n && recordKey(below) == key) return below;
    if (above >= 0 && above < n && recordKey(above) == key) return above;
  }
  return -1;
}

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
  ListKey key = records_->recordKey(index);
  auto* item = new RecordItem(widget(), records_, key, index);
  made_.insert(std::move(key), QAccessible::registerAccessibleInterface(item));
  return item;
}

QAccessibleInterface* RecordList::madeRecord(qsizetype index) const {
  if (made_.isEmpty() || index < 0 || index >= records_->recordCount()) return nullptr;
  const auto found = made_.constFind(records_->recordKey(index));
  return found == made_.constEnd() ? nullptr : QAccessible::accessibleInterface(*found);
}

void RecordList::forget() {
  for (const QAccessible::Id id : std::as_const(made_)) QAccessible::deleteAccessibleInterface(id);
  made_.clear();
}

void RecordList::prune() {
  for (auto it = made_.begin(); it != made_.end();) {
    const auto* item = static_cast<const RecordItem*>(QAccessible::accessibleInterface(it.value()));
    if (item && item->isValid()) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it.value());
    it = made_.erase(it);
  }
}

int RecordList::childCount() const { return int(std::min<qsizetype>(records_->recordCount(), INT_MAX)); }

QAccessibleInterface* RecordList::child(int index) const {
  // Making a child changes no state a reader sees.
  return const_cast<RecordList*>(this)->record(index);
}

int RecordList::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  if (const auto* item = dynamic_cast<const RecordItem*>(child)) {
    const auto found = made_.constFind(item->key());
    const bool ours =
        found != made_.constEnd() && QAccessible::accessibleInterface(*found) == child;
    return ours ? int(item->index()) : -1;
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

void RecordList::modelChange(QAccessibleTableModelChangeEvent*) {
  prune();
}

namespace Accessibility {

void recordsReset(QWidget* list) {
  RecordList* records = listOf(list);
  if (!records) return;
  // Qt has the interface let go of them too, but only while its bridge listens.
  records->prune();
  QAccessibleTableModelChangeEvent event(list, QAccessibleTableModelChangeEvent::ModelReset);
  send(event);
}

namespace {


struct SettlingFocus {
  QTimer* timer = nullptr;
  // The list whose move is still to be told, if any.
  QPointer<QWidget> pending;
  // The record told last, so that a rest on it is not told twice.
  QAccessible::Id told = 0;
};

SettlingFocus& settling() {
  static SettlingFocus focus;
  return focus;
}

// `again`: also when the record is the one told last.
void tellFocus(QWidget* list, bool again) {
  if (!list || !list->hasFocus()) return;
  RecordList* records = listOf(list);
  QAccessibleInterface* item =
      records ? records->record(records->records()->currentRecord()) : nullptr;
  if (!item) return;
  const QAccessible::Id id = QAccessible::uniqueId(item);
  // A run of moves that ended where it began has been said.
  if (std::exchange(settling().told, id) == id && !again) return;
  QAccessibleEvent event(item, QAccessible::Focus);
  send(event);
}

void tellPending() {
  if (QPointer<QWidget> list = std::exchange(settling().pending, nullptr)) tellFocus(list, false);
}

QTimer* settleTimer() {
  SettlingFocus& focus = settling();
  if (!focus.timer) {
    focus.timer = new QTimer(QCoreApplication::instance());
    focus.timer->setSingleShot(true);
    focus.timer->setInterval(kFocusSettleMs);
    QObject::connect(focus.timer, &QTimer::timeout, &tellPending);
  }
  return focus.timer;
}

}  // namespace

void recordFocused(QWidget* list, qsizetype) {
  if (!list || !list->hasFocus() || !listening()) return;
  SettlingFocus& focus = settling();
  QTimer* timer = settleTimer();
  if (!timer->isActive()) {
    // After a rest: the reader hears the record now.
    tellFocus(list, true);
  } else {
    // Another list's news is not dropped for this one's.
    if (focus.pending && focus.pending != list) tellPending();
    focus.pending = list;
  }
  timer->start();
}

bool focusSettling() {
  const QTimer* timer = settling().timer;
  return timer && timer->isActive();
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
