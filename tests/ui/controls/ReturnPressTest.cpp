/*
 * Checks that Return and keypad Enter press the focused button-like control just as Space does,
 * and that Return in a text field still triggers the window's default button. The fixture's show()
 * builds a real, active window around one control, because key presses and focus depend on it. Two
 * counters tell the outcomes apart: a test's own presses counts the control under test, and
 * defaults_ counts the default button.
 */
#include "ui/controls/ReturnPress.h"

#include "ui/controls/HoverButton.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookRow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window with one control of a class under test, a field, and a default
// button bound to Return as the dialogs bind theirs.
class ReturnPressTest : public ::testing::Test {
 protected:
  void SetUp() override { ReturnPress::install(); }

  // The layout hands the control to the window, so replacing window_ on a later call deletes the
  // earlier control, field and default button together. A failed assertion here returns from
  // show() only; the test that called it goes on.
  void show(QAbstractButton* control) {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    control_ = control;
    column->addWidget(control);
    field_ = new QLineEdit;
    column->addWidget(field_);
    auto* fallback =
        new StyledButton(QStringLiteral("保存"), LookDialogPrimary{}, [this] { ++defaults_; });
    column->addWidget(fallback);
    DefaultButton::bind(window_.get(), fallback);
    window_->resize(320, 240);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  std::unique_ptr<QWidget> window_;
  QAbstractButton* control_ = nullptr;
  QLineEdit* field_ = nullptr;
  int defaults_ = 0;
};

TEST_F(ReturnPressTest, ReturnAndEnterPressTheFocusedControlOfEachClassAsSpaceDoes) {
  struct Case {
    const char* what;
    // The count comes in by reference, so the handler made here adds to the variable the loop
    // checks.
    std::function<QAbstractButton*(int& presses)> make;
  };
  const Case cases[] = {
      {"styled button",
       [](int& n) {
         return new StyledButton(QStringLiteral("添加规则"), PrimaryButtonStyle{}, [&n] { ++n; });
       }},
      {"icon circle button",
       [](int& n) {
         return new IconCircleButton(QStringLiteral("xmark"), QStringLiteral("关闭"), false,
                                     [&n] { ++n; });
       }},
      {"tile",
       [](int& n) {
         return new SelectTile(
             false, 110, [&n] { ++n; }, new QLabel(QStringLiteral("月付")));
       }},
      {"row",
       [](int& n) {
         return new LookRow(QStringLiteral("gear"), QStringLiteral("设置"), QString(), false,
                            [&n] { ++n; });
       }},
      {"hover button",
       [](int& n) {
         return new LookHoverButton([&n] { ++n; }, new QLabel(QStringLiteral("继续支付")));
       }},
      {"switch",
       [](int& n) {
         auto* s = new WindowsSwitch(false);
         // The switch is built without a handler, so its presses are counted from the clicked
         // signal.
         QObject::connect(s, &QAbstractButton::clicked, s, [&n] { ++n; });
         return s;
       }},
  };
  for (const Case& c : cases) {
    int presses = 0;
    show(c.make(presses));
    // Set for every class alike, so that the test does not depend on the focus policy a control
    // comes with.
    control_->setFocusPolicy(Qt::StrongFocus);
    control_->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control_->hasFocus()) << c.what;
    // The count is not reset between keys: Space brings it to 1, Return to 2 and keypad Enter to
    // 3, so a key that pressed twice would show as well.
    QTest::keyClick(control_, Qt::Key_Space);
    EXPECT_EQ(presses, 1) << c.what << ": Space";
    QTest::keyClick(control_, Qt::Key_Return);
    EXPECT_EQ(presses, 2) << c.what << ": Return";
    // The keypad's Enter carries KeypadModifier, which must not count as a modified press the way
    // Ctrl does.
    QTest::keyClick(control_, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses, 3) << c.what << ": keypad Enter";
    EXPECT_EQ(defaults_, 0) << c.what << ": the focused control comes before the default";
    // Expectations do not stop the loop, so the reset keeps one class's failure from being
    // reported for the next ones too.
    defaults_ = 0;
  }
}

TEST_F(ReturnPressTest, ReturnInAFieldStillReachesTheDefaultAction) {
  int presses = 0;
  show(new StyledButton(QStringLiteral("取消"), PrimaryButtonStyle{}, [&presses] { ++presses; }));
  field_->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field_, Qt::Key_Return);
  EXPECT_EQ(defaults_, 1);
  EXPECT_EQ(presses, 0);
}

TEST_F(ReturnPressTest, ModifiedOrRepeatedReturnDoesNotPress) {
  int presses = 0;
  show(new StyledButton(QStringLiteral("添加规则"), PrimaryButtonStyle{},
                        [&presses] { ++presses; }));
  control_->setFocus(Qt::TabFocusReason);
  QTest::keyClick(control_, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(presses, 0);
  QTest::keyEvent(QTest::Press, control_, Qt::Key_Return, Qt::NoModifier);
  // The last argument marks the event as an auto-repeat, as when the key is held down. Sent
  // between a press and its release, it must leave the count at 1.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(control_, &repeat);
  QTest::keyEvent(QTest::Release, control_, Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(presses, 1);
}

}  // namespace
