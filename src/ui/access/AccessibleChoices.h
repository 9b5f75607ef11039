#pragma once

#include <QAccessibleWidget>
#include <QHash>

// A row of choices painted as one widget (segments, the mode picker) as a
// reader meets it: a group named by what it chooses ("模式", "订单状态", set
// where it is built) with one child per choice, each a radio button or a page
// tab that says whether it is the one chosen and is chosen through its press
// action. While the group has the keyboard, the chosen child is the reader's
// focus. The children are not widgets; the group makes each once, when a
// reader first asks for it, and drops them with itself.
class AccessibleChoices : public QAccessibleWidget {
 public:
  struct Traits {
    int (*count)(const QWidget* widget);
    QString (*label)(const QWidget* widget, int index);
    bool (*chosen)(const QWidget* widget, int index);
    // In the widget's coordinates.
    QRect (*rect)(const QWidget* widget, int index);
    // As a click on the choice would.
    void (*choose)(QWidget* widget, int index);
    QAccessible::Role childRole = QAccessible::RadioButton;
  };

  AccessibleChoices(QWidget* widget, const Traits& traits,
                    QAccessible::Role role = QAccessible::Grouping);
  ~AccessibleChoices() override;

  const Traits& traits() const { return traits_; }

  // Hands the reader's focus on to the chosen child once the group itself
  // has announced the keyboard's focus (Qt does so after the widget's
  // focusInEvent returns, which is where this is called from).
  static void focusChosenSoon(QWidget* group);

  QString text(QAccessible::Text kind) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  int chosenIndex() const;

  Traits traits_;
  mutable QHash<int, QAccessible::Id> children_;
};
