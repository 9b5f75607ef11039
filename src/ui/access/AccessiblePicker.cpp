/*
 * Adds to the text interface what makes a combo box: a value read from the chosen_ source, an
 * expandable state and a press that clicks the underlying button.
 */
#include "ui/access/AccessiblePicker.h"

#include "ui/controls/Busy.h"

#include <QAbstractButton>

AccessiblePicker::AccessiblePicker(QWidget* widget, Source chosen)
    : AccessibleText(widget, chosen, QAccessible::ComboBox), chosen_(chosen) {}

// Named by its label; one without a label of its own reads as its choice.
QString AccessiblePicker::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return chosen_(widget());
  return AccessibleText::text(kind);
}

QAccessible::State AccessiblePicker::state() const {
  QAccessible::State state = AccessibleText::state();
  // Expandable together with collapsed tells a reader that there are choices to open.
  state.expandable = true;
  state.collapsed = true;
  if (Busy::is(widget())) state.disabled = true;
  return state;
}

QStringList AccessiblePicker::actionNames() const {
  // While the widget cannot be pressed, the press is left out and only the inherited actions are
  // offered.
  if (!Busy::pressable(widget())) return AccessibleText::actionNames();
  return QStringList{pressAction()} + AccessibleText::actionNames();
}

void AccessiblePicker::doAction(const QString& action) {
  auto* button = qobject_cast<QAbstractButton*>(widget());
  if (action == pressAction() && button && Busy::pressable(button)) {
    button->click();
    return;
  }
  AccessibleText::doAction(action);
}
