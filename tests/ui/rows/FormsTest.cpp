#include "ui/UiTestSupport.h"

#include "ui/rows/Forms.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A dialog's scrolling form holds no Tab stop of its own: Tab goes from the
// field before it straight into its first field, never onto an invisible
// stop that a reader can only call a nameless filler.
TEST(Forms, AScrollingFormIsNoTabStopOfItsOwn) {
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  auto* before = new QLineEdit;
  column->addWidget(before);
  auto* rows = new QWidget;
  auto* inside = new QLineEdit;
  (new QVBoxLayout(rows))->addWidget(inside);
  QWidget* form = Forms::groupedForm(rows, true);
  ASSERT_NE(qobject_cast<QScrollArea*>(form), nullptr);
  column->addWidget(form);
  window->show();
  EXPECT_FALSE(form->focusPolicy() & Qt::TabFocus);
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_EQ(window->focusWidget(), inside);
}

// A field that the keyboard reaches inside a scrolling form comes into
// sight, also when the focus comes straight from code, as a dialog's own Tab
// order wraps from its last button to its first field (FocusInSightTest has
// the ways of coming that do not scroll). A control taller than the view is
// left where it is.
TEST(Forms, AFieldThatTheKeyboardReachesComesIntoSight) {
  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  auto* rows = new QWidget;
  auto* stack = new QVBoxLayout(rows);
  QList<QLineEdit*> fields;
  for (int i = 0; i < 20; ++i) {
    fields.append(new QLineEdit);
    stack->addWidget(fields.last());
  }
  auto* tall = new QLineEdit;
  tall->setFixedHeight(400);
  stack->addWidget(tall);
  auto* form = qobject_cast<QScrollArea*>(Forms::groupedForm(rows, true));
  ASSERT_NE(form, nullptr);
  form->setFixedHeight(200);
  column->addWidget(form);
  auto* button = new QPushButton(QStringLiteral("save"));
  column->addWidget(button);
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QScrollBar* bar = form->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  const auto inSight = [form](QWidget* field) {
    const QRect at(field->mapTo(form->viewport(), QPoint(0, 0)), field->size());
    return form->viewport()->rect().contains(at);
  };
  button->setFocus(Qt::OtherFocusReason);
  bar->setValue(bar->maximum());
  fields.first()->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  EXPECT_TRUE(inSight(fields.first()));
  fields[10]->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_TRUE(inSight(fields[10]));

  bar->setValue(bar->maximum() - 100);
  const int value = bar->value();
  tall->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), value);
}

}  // namespace
