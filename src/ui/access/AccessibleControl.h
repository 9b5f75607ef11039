#pragma once

#include <QAccessibleWidget>

// A painted control as a reader meets it: a role, a name read from what the
// control draws (its accessible name wins when one is set where it is built),
// said as SpokenText says it,
// a value for a picker, and the state it shows. A button among them is pressed
// through the press action, and a checkable one says whether it is checked.
class AccessibleControl : public QAccessibleWidget {
 public:
  using Text = QString (*)(const QWidget* widget);
  using States = void (*)(const QWidget* widget, QAccessible::State& state);

  AccessibleControl(QWidget* widget, QAccessible::Role role, Text name, States states = nullptr,
                    Text value = nullptr);

  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 private:
  Text name_;
  States states_;
  Text value_;
};
