#include "ui/UiTestSupport.h"

#include "ui/rows/Forms.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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

}  // namespace
