#include "ui/access/RecordMenu.h"

#include "ui/access/RecordList.h"

#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWindow>

namespace {

// A menu's text with its mnemonic marks taken out ("&Copy" reads "Copy",
// "&&" one "&"), as Qt's own menus read.
QString withoutMnemonics(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 >= text.size()) break;
      ++i;
    }
    plain.append(text[i]);
  }
  return plain;
}

// One entry of a record's menu, as Qt reads the entries of its own menus: a
// menu item (a separator for a line), named by its text, focused while it is
// the menu's active entry. It lives as long as its action; the menu it is in
// is its parent.
class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuEntry(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

  bool isValid() const override { return menu_ && action_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu_.data());
  }
  // An entry that opens a menu of its own has that menu for its child.
  int childCount() const override { return isValid() && action_->menu() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && childCount() ? QAccessible::queryAccessibleInterface(action_->menu())
                                      : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return childCount() && child && child->object() == action_->menu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name:
        return withoutMnemonics(action_->text());
      case QAccessible::Accelerator:
        return action_->shortcut().toString(QKeySequence::NativeText);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect place = menu_->actionGeometry(action_);
    return place.translated(menu_->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override {
    return isValid() && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = !menu_->isVisible() || !action_->isVisible();
    s.focused = menu_->activeAction() == action_;
    s.disabled = action_->isSeparator() || !action_->isEnabled();
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override {
    if (!isValid() || action_->isSeparator()) return {};
    return {action_->menu() ? showMenuAction() : pressAction()};
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& name) override {
    if (!isValid() || !action_->isEnabled()) return;
    if (name == pressAction()) action_->trigger();
    if (name == showMenuAction()) menu_->setActiveAction(action_);
  }

 private:
  QPointer<QMenu> menu_;
  QPointer<QAction> action_;
};

// The list of records above `menu`, and which of its records the menu is
// for: the record whose widget holds the menu, or the list's current one for
// a menu on the list itself. Null when the menu is for no record.
QWidget* recordOf(const QMenu* menu, qsizetype* index) {
  const QWidget* below = nullptr;
  for (QWidget* above = menu->parentWidget(); above; above = above->parentWidget()) {
    if (const auto* records = dynamic_cast<const AccessibleRecords*>(above)) {
      *index = below ? records->recordOfWidget(below) : records->currentRecord();
      return *index >= 0 ? above : nullptr;
    }
    if (above->isWindow()) break;
    below = above;
  }
  return nullptr;
}

}  // namespace

RecordMenu::RecordMenu(QMenu* menu, QWidget* list, ListKey key, qsizetype index)
    : QAccessibleWidget(menu, QAccessible::PopupMenu),
      list_(list),
      key_(std::move(key)),
      index_(index) {}

QAccessibleInterface* RecordMenu::make(QObject* object) {
  auto* menu = qobject_cast<QMenu*>(object);
  qsizetype index = -1;
  QWidget* list = menu ? recordOf(menu, &index) : nullptr;
  if (!list) return nullptr;
  ListKey key = dynamic_cast<const AccessibleRecords*>(list)->recordKey(index);
  return new RecordMenu(menu, list, std::move(key), index);
}

QAccessibleInterface* RecordMenu::openFor(const QWidget* list, const ListKey& key) {
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!popup) return nullptr;
  auto* menu = dynamic_cast<RecordMenu*>(QAccessible::queryAccessibleInterface(popup));
  return menu && menu->belongsTo(list, key) ? menu : nullptr;
}

QMenu* RecordMenu::menu() const {
  return static_cast<QMenu*>(widget());
}

bool RecordMenu::belongsTo(const QWidget* list, const ListKey& key) const {
  return list_ && list_ == list && key_ == key;
}

QAccessibleInterface* RecordMenu::parent() const {
  auto* records =
      list_ ? dynamic_cast<RecordList*>(QAccessible::queryAccessibleInterface(list_)) : nullptr;
  if (!records) return QAccessibleWidget::parent();
  index_ = records->records()->recordIndex(key_, index_);
  // A record that went leaves its menu to the list until the menu closes.
  if (QAccessibleInterface* record = records->record(index_)) return record;
  return records;
}

int RecordMenu::childCount() const {
  return int(menu()->actions().size());
}

QAccessibleInterface* RecordMenu::child(int index) const {
  const QList<QAction*> actions = menu()->actions();
  if (index < 0 || index >= actions.size()) return nullptr;
  QAction* action = actions[index];
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(action)) return made;
  auto* entry = new MenuEntry(menu(), action);
  QAccessible::registerAccessibleInterface(entry);
  return entry;
}

int RecordMenu::indexOfChild(const QAccessibleInterface* child) const {
  auto* action = child ? qobject_cast<QAction*>(child->object()) : nullptr;
  return action ? int(menu()->actions().indexOf(action)) : -1;
}

QAccessibleInterface* RecordMenu::childAt(int x, int y) const {
  QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
  if (!action || action->isSeparator()) return nullptr;
  return child(int(menu()->actions().indexOf(action)));
}

QString RecordMenu::text(QAccessible::Text kind) const {
  const QString own = QAccessibleWidget::text(kind);
  if (!own.isEmpty() || kind != QAccessible::Name) return own;
  return menu()->windowTitle();
}
