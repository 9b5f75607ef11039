/*
 * Answers a reader's questions about a painted control by combining what QAccessibleWidget knows
 * with optional callbacks that read the widget itself. Names, values and descriptions pass through
 * SpokenText before they leave, while state is built up in layers. Presses work only for widgets
 * that are a QAbstractButton.
 */
#include "ui/access/AccessibleControl.h"

#include "ui/access/SpokenText.h"
#include "ui/controls/Busy.h"

#include <QAbstractButton>

namespace {
QAbstractButton* button(QWidget* widget) {
  return qobject_cast<QAbstractButton*>(widget);
}
}  // namespace

AccessibleControl::AccessibleControl(QWidget* widget, QAccessible::Role role, Text name,
                                     States states, Text value)
    : QAccessibleWidget(widget, role), name_(name), states_(states), value_(value) {}

QString AccessibleControl::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name) {
    const bool given = !widget()->accessibleName().isEmpty();
    // The callback is used only when no accessible name is set; without a callback the base class
    // supplies the name.
    return SpokenText::of(!given && name_ ? name_(widget()) : QAccessibleWidget::text(kind));
  }
  if (kind == QAccessible::Value && value_) return SpokenText::of(value_(widget()));
  // A description made of the state's parts ("未连接 · 自动选择") is said too.
  if (kind == QAccessible::Description) return SpokenText::of(QAccessibleWidget::text(kind));
  return QAccessibleWidget::text(kind);
}

QAccessible::State AccessibleControl::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  if (const QAbstractButton* b = button(widget())) {
    if (b->isCheckable()) {
      state.checkable = true;
      state.checked = b->isChecked();
    }
    if (b->isDown()) state.pressed = true;
  }
  // Runs after the base and button flags are filled in, so the callback may overwrite them, but
  // the busy check below has the last word on disabled.
  if (states_) states_(widget(), state);
  // A busy control keeps the focus but cannot be used meanwhile.
  if (Busy::is(widget())) state.disabled = true;
  return state;
}

QStringList AccessibleControl::actionNames() const {
  QStringList names;
  if (button(widget()) && Busy::pressable(widget())) names << pressAction();
  return names + QAccessibleWidget::actionNames();
}

void AccessibleControl::doAction(const QString& action) {
  QAbstractButton* b = button(widget());
  // Any other action, or a press that cannot be carried out, goes on to the base class.
  if (action == pressAction() && b && Busy::pressable(b)) {
    b->click();
    return;
  }
  QAccessibleWidget::doAction(action);
}
