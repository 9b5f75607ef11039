// A scroll area brings into sight what the keyboard reaches inside it, and
// never moves what a click lands on.
#include "ui/controls/FocusInSight.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThinScrollBar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with a 200-high scrolling area over a column of fields and a
// button under them, with room below it.
class FocusInSightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    area_ = ThinScrollBar::verticalArea(nullptr);
    area_->setWidgetResizable(true);
    area_->setFixedHeight(200);
    column->addWidget(area_);
    outside_ = new QLineEdit;
    column->addWidget(outside_);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (int i = 0; i < 12; ++i) {
      fields_.append(new QLineEdit);
      fields_.last()->setFixedHeight(30);
      stack->addWidget(fields_.last());
    }
    button_ = new StyledButton(QStringLiteral("确认兑换"), PrimaryButtonStyle{true});
    button_->setFixedHeight(40);
    stack->addWidget(button_);
    // Room below the button, as a dialog's margin and the lines under it.
    stack->addSpacing(100);
    area_->setWidget(content);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_GT(bar()->maximum(), 0);
  }

  QScrollBar* bar() const { return area_->verticalScrollBar(); }

  // The part of `w` the view shows, in the view's coordinates.
  QRect shown(const QWidget* w) const {
    const QRect at(w->mapTo(area_->viewport(), QPoint(0, 0)), w->size());
    return at.intersected(area_->viewport()->rect());
  }

  std::unique_ptr<QWidget> window_;
  QScrollArea* area_ = nullptr;
  QList<QLineEdit*> fields_;
  StyledButton* button_ = nullptr;
  QLineEdit* outside_ = nullptr;
};

// The press gives the button the focus; the release falls where the press
// was on the screen. The area stays, so the release is on the button, and
// the click is a click.
TEST_F(FocusInSightTest, APressAndReleaseOnAPartlyHiddenButtonClickItAndTheAreaStays) {
  // The button's top 12 points in sight, the rest below the edge.
  bar()->setValue(button_->mapTo(area_->widget(), QPoint(0, 0)).y() + 12 -
                  area_->viewport()->height());
  QCoreApplication::processEvents();
  const QRect part = shown(button_);
  ASSERT_GT(part.height(), 0);
  ASSERT_LT(part.height(), button_->height());
  const int value = bar()->value();
  QSignalSpy clicked(button_, &QAbstractButton::clicked);

  const QPoint at(button_->width() / 2, 6);
  const QPoint onScreen = button_->mapToGlobal(at);
  QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(button_->hasFocus());
  QCoreApplication::processEvents();
  QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, button_->mapFromGlobal(onScreen));

  EXPECT_EQ(clicked.count(), 1) << "the release fell outside the button";
  EXPECT_EQ(bar()->value(), value);
}

// Which ways of coming bring a control into sight: those that move the
// keyboard (Tab, Shift+Tab, a shortcut, a focus given from code), not those
// that leave it where the user sees it (a click, the window active again, a
// menu closed).
TEST_F(FocusInSightTest, OnlyAFocusThatMovesTheKeyboardScrolls) {
  const struct {
    Qt::FocusReason reason;
    bool reveals;
  } cases[] = {
      {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
      {Qt::ShortcutFocusReason, true}, {Qt::OtherFocusReason, true},
      {Qt::MouseFocusReason, false},   {Qt::ActiveWindowFocusReason, false},
      {Qt::PopupFocusReason, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.reason));
    outside_->setFocus(Qt::OtherFocusReason);
    bar()->setValue(bar()->maximum());
    QCoreApplication::processEvents();
    QLineEdit* first = fields_.first();
    ASSERT_TRUE(shown(first).isEmpty());
    first->setFocus(c.reason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(shown(first) == QRect(QPoint(0, 0), first->size()), c.reveals);
  }
}

// A control given the focus from code while the pointer is held down (a
// press that makes a card current) stays under the pointer as well; after
// the release, a focus from code scrolls again.
TEST_F(FocusInSightTest, AFocusGivenFromCodeDuringAPressDoesNotScroll) {
  bar()->setValue(bar()->maximum());
  QCoreApplication::processEvents();
  const int value = bar()->value();
  QLineEdit* last = fields_.last();
  QLineEdit* first = fields_.first();
  QTest::mousePress(last, Qt::LeftButton);
  first->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar()->value(), value);
  QTest::mouseRelease(last, Qt::LeftButton);

  outside_->setFocus(Qt::OtherFocusReason);
  first->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(first), QRect(QPoint(0, 0), first->size()));
}

}  // namespace
