#pragma once

#include "ui/access/AccessibleText.h"

// A painted picker (a select, a settings row's menu) as a reader meets it: a
// combo box named by the label of its row or form (set where it is built),
// whose value is the chosen title. Qt exposes the value, but a reader such
// as Orca speaks a combo box's value from its text, so the chosen title is
// its text as well. A press opens the choices, as a click does.
class AccessiblePicker : public AccessibleText {
 public:
  AccessiblePicker(QWidget* widget, Source chosen);

  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  Source chosen_;
};
