/*
 * Presents the options painted inside one widget as a group of separate accessible objects. Count,
 * label, rectangle and chosen state are asked of the Traits callbacks at each call, so none of
 * them is stored here. The group makes child objects on demand and keeps their ids by index in
 * children_; a child reaches the same widget through its own guarded pointer. Focus moves in two
 * steps: the widget is announced first, then an event queued by focusChosenSoon names the chosen
 * child.
 */
#include "ui/access/AccessibleChoices.h"

#include "ui/access/ReaderEvents.h"
#include "ui/controls/Busy.h"

#include <QPointer>
#include <QWidget>

namespace {

// One choice of the group: lives as long as the group's interface.
class AccessibleChoice : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleChoice(QWidget* widget, const AccessibleChoices::Traits& traits, int index)
      : widget_(widget), traits_(traits), index_(index) {}

  // A reader may hold a child after the widget is gone or the count has shrunk: with three choices
  // child 2 is valid, and once count gives 2 it is not. The pointer is tested first because count
  // needs a live widget.
  bool isValid() const override { return widget_ && index_ < traits_.count(widget_); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(widget_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return traits_.childRole; }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return QString();
    return traits_.label(widget_, index_);
  }

  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect local = traits_.rect(widget_, index_);
    // Only the corner is mapped; the size carries over. A choice at (60, 0) sized 60x30 in a
    // widget at global (100, 200) gives (160, 200) sized 60x30.
    return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      // Returns before the callbacks below would meet a missing widget or an index past the count.
      state.invalid = true;
      return state;
    }
    const bool chosen = traits_.chosen(widget_, index_);
    state.focusable = true;
    // The keyboard's focus belongs to the whole widget, so a choice counts as focused only if it
    // is also the chosen one.
    state.focused = chosen && widget_->hasFocus();
    state.disabled = !Busy::pressable(widget_);
    state.invisible = !widget_->isVisible();
    if (traits_.childRole == QAccessible::PageTab) {
      state.selectable = true;
      state.selected = chosen;
    } else {
      state.checkable = true;
      state.checked = chosen;
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override {
    return isValid() && Busy::pressable(widget_) ? QStringList{pressAction()} : QStringList();
  }
  void doAction(const QString& action) override {
    // Checked again here, since the group may have changed after the reader was given the action
    // names.
    if (action == pressAction() && isValid() && Busy::pressable(widget_))
      traits_.choose(widget_, index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> widget_;
  AccessibleChoices::Traits traits_;
  int index_;
};

}  // namespace

AccessibleChoices::AccessibleChoices(QWidget* widget, const Traits& traits, QAccessible::Role role)
    : QAccessibleWidget(widget, role), traits_(traits) {}

AccessibleChoices::~AccessibleChoices() {
  // The children have no QObject whose destruction would make Qt drop them, so the group must
  // delete each registered one itself.
  for (QAccessible::Id id : std::as_const(children_)) QAccessible::deleteAccessibleInterface(id);
}

int AccessibleChoices::chosenIndex() const {
  const int n = traits_.count(widget());
  for (int i = 0; i < n; ++i)
    if (traits_.chosen(widget(), i)) return i;
  return -1;
}

// Without a name given where it is built, the group reads as its choice.
QString AccessibleChoices::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
    const int chosen = chosenIndex();
    return chosen < 0 ? QString() : traits_.label(widget(), chosen);
  }
  return QAccessibleWidget::text(kind);
}

int AccessibleChoices::childCount() const {
  return traits_.count(widget());
}

QAccessibleInterface* AccessibleChoices::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  // Asking twice for an index gives the same object. It stands for the position, not the label: a
  // cached child 2 is refused above while count is 2 and served again when count returns to 3.
  if (const auto found = children_.constFind(index); found != children_.constEnd())
    return QAccessible::accessibleInterface(*found);
  auto* made = new AccessibleChoice(widget(), traits_, index);
  // Registration hands the object to Qt's accessibility cache; the group keeps only the id, which
  // the destructor and indexOfChild rely on.
  children_.insert(index, QAccessible::registerAccessibleInterface(made));
  return made;
}

int AccessibleChoices::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
  for (auto it = children_.constBegin(); it != children_.constEnd(); ++it)
    if (it.value() == id) return it.key();
  return -1;
}

QAccessibleInterface* AccessibleChoices::childAt(int x, int y) const {
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  const int n = childCount();
  for (int i = 0; i < n; ++i)
    if (traits_.rect(widget(), i).contains(local)) return child(i);
  return nullptr;
}

QAccessibleInterface* AccessibleChoices::focusChild() const {
  if (!widget()->hasFocus()) return nullptr;
  const int chosen = chosenIndex();
  return chosen < 0 ? nullptr : child(chosen);
}

void AccessibleChoices::focusChosenSoon(QWidget* group) {
  if (!group || !Accessibility::listening()) return;
  QPointer<QWidget> target(group);
  QMetaObject::invokeMethod(
      group,
      [target] {
        // By the time the queued call runs the group may be destroyed or may have lost the focus;
        // an event then would pull the reader back to it.
        if (!target || !target->hasFocus()) return;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(target);
        QAccessibleInterface* chosen = access ? access->focusChild() : nullptr;
        if (!chosen) return;
        QAccessibleEvent event(chosen, QAccessible::Focus);
        Accessibility::send(event);
      },
      Qt::QueuedConnection);
}
