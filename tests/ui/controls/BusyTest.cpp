#include "ui/controls/Busy.h"

#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/ReturnPress.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/dialogs/DefaultButton.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<QAccessible::State>& changes() {
  static std::vector<QAccessible::State> heard;
  return heard;
}

// A window as a dialog is built: the control whose request runs, a field, a
// button after it, and the control as the default action of Return.
class BusyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Accessibility::install();
    ReturnPress::install();
    changes().clear();
    Accessibility::listenForTesting([](QAccessibleEvent* event) {
      if (event->type() == QAccessible::StateChanged)
        changes().push_back(static_cast<QAccessibleStateChangeEvent*>(event)->changedStates());
    });
    auto* column = new QVBoxLayout(&window_);
    busy_ = new StyledButton(QStringLiteral("连接"), PrimaryButtonStyle{}, [this] { ++presses_; });
    busy_->setFocusPolicy(Qt::StrongFocus);
    field_ = new QLineEdit;
    next_ = new StyledButton(QStringLiteral("续费套餐"), PrimaryButtonStyle{});
    next_->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(busy_);
    column->addWidget(field_);
    column->addWidget(next_);
    DefaultButton::bind(&window_, busy_);
    window_.resize(320, 240);
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    busy_->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), busy_);
  }
  void TearDown() override { Accessibility::listenForTesting({}); }

  QWidget window_;
  StyledButton* busy_ = nullptr;
  QLineEdit* field_ = nullptr;
  StyledButton* next_ = nullptr;
  int presses_ = 0;
};

// The power button while it connects: the focus stays on it, where a
// disabled button would hand it to its neighbour and a reader would speak
// the detour.
TEST_F(BusyTest, ABusyControlKeepsTheFocusAndTabStillLeavesIt) {
  Busy::set(busy_, true);
  EXPECT_EQ(QApplication::focusWidget(), busy_);
  EXPECT_TRUE(busy_->isEnabled());
  Busy::set(busy_, false);
  EXPECT_EQ(QApplication::focusWidget(), busy_);

  Busy::set(busy_, true);
  QTest::keyClick(busy_, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), field_);
  QTest::keyClick(field_, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), busy_);
}

// Whatever would press it does nothing while it is busy, and acts again
// once it is not.
TEST_F(BusyTest, EveryWayOfPressingIsIgnoredWhileBusy) {
  struct Way {
    const char* what;
    std::function<void()> press;
  };
  const Way ways[] = {
      {"click", [this] { QTest::mouseClick(busy_, Qt::LeftButton); }},
      {"space", [this] { QTest::keyClick(busy_, Qt::Key_Space); }},
      {"return on it", [this] { QTest::keyClick(busy_, Qt::Key_Return); }},
      {"return in the field (the default action)",
       [this] {
         field_->setFocus(Qt::TabFocusReason);
         QTest::keyClick(field_, Qt::Key_Return);
         busy_->setFocus(Qt::TabFocusReason);
       }},
      {"a reader's press",
       [this] {
         QAccessibleInterface* access = QAccessible::queryAccessibleInterface(busy_);
         access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    presses_ = 0;
    Busy::set(busy_, true);
    way.press();
    EXPECT_EQ(presses_, 0);
    Busy::set(busy_, false);
    way.press();
    EXPECT_EQ(presses_, 1) << "pressable again";
  }
}

// A reader hears it as unavailable while busy, and is told when that changes.
TEST_F(BusyTest, ItReadsAsUnavailableWhileBusy) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(busy_);
  ASSERT_NE(access, nullptr);
  EXPECT_FALSE(access->state().disabled);
  EXPECT_TRUE(
      access->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  Busy::set(busy_, true);
  Busy::set(busy_, true);
  EXPECT_TRUE(access->state().disabled);
  EXPECT_TRUE(access->state().focused);
  EXPECT_FALSE(
      access->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  Busy::set(busy_, false);
  EXPECT_FALSE(access->state().disabled);
  ASSERT_EQ(changes().size(), 2u) << "one change each way, none for a repeat";
  EXPECT_TRUE(changes()[0].disabled);
}

// The button wears the disabled look of its style while busy.
TEST_F(BusyTest, ItLooksDisabledWhileBusy) {
  ButtonLook look = PrimaryButtonStyle{};
  look.dimsWhenDisabled = true;
  busy_->setLook(look);
  EXPECT_EQ(busy_->controlOpacity(), 1.0);
  Busy::set(busy_, true);
  EXPECT_LT(busy_->controlOpacity(), 1.0);
}

// A choice of segments: the arrows choose nothing while a change runs.
TEST_F(BusyTest, ABusyChoiceTakesNoArrowsAndNoPresses) {
  QString chosen;
  auto* segments =
      new Segmented({{QStringLiteral("rule"), QStringLiteral("规则")},
                     {QStringLiteral("global"), QStringLiteral("全局")}},
                    QStringLiteral("rule"), 74.0, [&chosen](const QString& key) { chosen = key; });
  window_.layout()->addWidget(segments);
  segments->show();
  segments->setFocus(Qt::TabFocusReason);
  Busy::set(segments, true);
  QTest::keyClick(segments, Qt::Key_Right);
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(segments);
  group->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_TRUE(group->child(0)->state().disabled);
  EXPECT_EQ(QApplication::focusWidget(), segments);
  Busy::set(segments, false);
  QTest::keyClick(segments, Qt::Key_Right);
  EXPECT_EQ(chosen, QStringLiteral("global"));
}

// The reply editor while its text is sent: the cursor stays, typing goes nowhere.
TEST_F(BusyTest, ABusyEditorKeepsTheCursorAndTakesNoTyping) {
  auto* editor = new TextEditorBox(QStringLiteral("输入补充说明"), QStringLiteral("ab"));
  window_.layout()->addWidget(editor);
  editor->show();
  editor->editor()->setFocus(Qt::TabFocusReason);
  editor->setBusy(true);
  QTest::keyClicks(editor->editor(), QStringLiteral("cd"));
  EXPECT_EQ(editor->text(), QStringLiteral("ab"));
  EXPECT_EQ(QApplication::focusWidget(), editor->editor());
  EXPECT_TRUE(editor->editor()->isReadOnly());
  editor->setBusy(false);
  editor->editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor->editor(), QStringLiteral("cd"));
  EXPECT_EQ(editor->text(), QStringLiteral("abcd"));
}

}  // namespace
