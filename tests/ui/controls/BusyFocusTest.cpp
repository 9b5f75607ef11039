#include "ui/controls/BusyFocus.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

class BusyFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BusyFocus::install();
    auto* column = new QVBoxLayout(&window_);
    busy_ = new QPushButton(QStringLiteral("连接"));
    next_ = new QPushButton(QStringLiteral("续费"));
    other_ = new QLineEdit;
    column->addWidget(busy_);
    column->addWidget(next_);
    column->addWidget(other_);
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    busy_->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), busy_);
  }

  QWidget window_;
  QPushButton* busy_ = nullptr;
  QPushButton* next_ = nullptr;
  QLineEdit* other_ = nullptr;
};

// The power button while it connects: Qt hands the focus on, and it comes
// back when the button may be pressed again.
TEST_F(BusyFocusTest, AControlDisabledWhileBusyGetsTheFocusBackWhenEnabledAgain) {
  busy_->setEnabled(false);
  EXPECT_EQ(QApplication::focusWidget(), next_);
  busy_->setEnabled(true);
  EXPECT_EQ(QApplication::focusWidget(), busy_);
}

TEST_F(BusyFocusTest, AFocusTheUserMovedMeanwhileStaysWhereItIs) {
  busy_->setEnabled(false);
  other_->setFocus(Qt::TabFocusReason);
  busy_->setEnabled(true);
  EXPECT_EQ(QApplication::focusWidget(), other_);
  // Enabled again later, it takes nothing either.
  busy_->setEnabled(false);
  busy_->setEnabled(true);
  EXPECT_EQ(QApplication::focusWidget(), other_);
}

}  // namespace
