/*
 * Moves the keyboard focus to a field and selects its text; both entry points do nothing for a
 * null field.
 */
#include "ui/controls/FieldFocus.h"

#include "ui/controls/FocusInSight.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QWidget>

namespace FieldFocus {
namespace {

// Follows the proxy chain to its end, since the casts in takeWhole must meet the editor itself,
// not the box around it.
QWidget* typedInto(QWidget* field) {
  QWidget* target = field;
  while (target->focusProxy()) target = target->focusProxy();
  return target;
}

void takeWhole(QWidget* field) {
  QWidget* target = typedInto(field);
  target->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(target)) {
    edit->selectAll();
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) {
    spin->selectAll();
  }
}

}  // namespace

void open(QWidget* field) {
  if (field) takeWhole(field);
}

void failed(QWidget* field) {
  if (!field) return;
  takeWhole(field);
  FocusInSight::revealWhenLaidOut(typedInto(field));
}

}  // namespace FieldFocus
