// The home screen with the keyboard and a screen reader: the power button and
// the mode picker keep the focus while their request runs, and the controls
// on the way of Tab carry what a sighted user reads beside them.

#include "ShellFixture.h"

#include "shell/ConnectionCard.h"
#include "shell/HomeView.h"
#include "shell/PlanBox.h"
#include "shell/ShellAccessibility.h"
#include "shell/ShellWidgets.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>

#include <memory>

namespace {

class HomeReader : public ShellTest {
 protected:
  void SetUp() override {
    Accessibility::install();
    ShellAccessibility::install();
    signIn();
    home_ = std::make_unique<HomeView>(*model);
    home_->resize(900, 640);
    home_->show();
    QApplication::setActiveWindow(home_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(home_.get()));
  }
  void TearDown() override {
    core_.releaseHeld();
    settle();
    home_.reset();
  }

  // The next answer to `request` waits until core_.releaseHeld().
  void holdAnswer(const QString& request, const QByteArray& body) {
    ScriptedReply reply = ScriptedReply::json(body);
    reply.hold = true;
    routes.set(request, reply);
  }

  ConnectionCard* card() const { return home_->card(); }
  static QAccessibleInterface* reader(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
  }

  std::unique_ptr<HomeView> home_;
};

// Pressing the power button leaves the focus on it while it connects, where
// the reader hears that it cannot be pressed meanwhile; a second press does
// nothing, and once connected the button is pressable again where it was.
TEST_F(HomeReader, ThePowerButtonKeepsTheFocusWhileItConnects) {
  PowerButton* power = card()->powerButton();
  power->setFocus(Qt::TabFocusReason);
  holdAnswer(QStringLiteral("POST /v1/connect"), R"({"state":"running"})");
  QTest::keyClick(power, Qt::Key_Space);
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  EXPECT_EQ(QApplication::focusWidget(), power) << "no detour through a neighbour";
  EXPECT_TRUE(Busy::is(power));
  EXPECT_TRUE(reader(power)->state().disabled);
  EXPECT_TRUE(reader(power)->state().focused);
  QTest::keyClick(power, Qt::Key_Space);
  QTest::mouseClick(power, Qt::LeftButton);

  routes.json("GET /v1/status", R"({"state":"running"})");
  core_.releaseHeld();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), power);
  EXPECT_FALSE(Busy::is(power));
  EXPECT_FALSE(reader(power)->state().disabled);
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 1);
  EXPECT_EQ(reader(power)->text(QAccessible::Name), power->title());
}

// Choosing the other mode while connected reconnects: the picker keeps the
// focus meanwhile, and the reader's focus is on the mode now chosen.
TEST_F(HomeReader, ChoosingAModeKeepsTheFocusOnThePicker) {
  routes.json("GET /v1/status", R"({"state":"running"})");
  run(model->toggleConnect());
  ASSERT_TRUE(model->connected());
  ModePicker* picker = card()->modePicker();
  QAccessibleInterface* group = reader(picker);
  EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("模式"));
  AccessEvents events;
  picker->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_FALSE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(events.of(QAccessible::Focus).last().name, QStringLiteral("规则"));

  holdAnswer(QStringLiteral("POST /v1/connect"), R"({"state":"running"})");
  events.clear();
  QTest::keyClick(picker, Qt::Key_Right);
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  EXPECT_EQ(QApplication::focusWidget(), picker);
  EXPECT_TRUE(Busy::is(picker));
  EXPECT_TRUE(group->child(1)->state().disabled);
  QTest::keyClick(picker, Qt::Key_Left);
  core_.releaseHeld();
  settle();
  EXPECT_EQ(QApplication::focusWidget(), picker);
  EXPECT_FALSE(Busy::is(picker));
  EXPECT_EQ(picker->selection(), QStringLiteral("global"));
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 2) << "the arrow while busy chose nothing";
  ASSERT_FALSE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(events.of(QAccessible::Focus).last().name, QStringLiteral("全局"));
}

// The power button is described by the state line, which a reader hears
// after its name and is told of when it changes.
TEST_F(HomeReader, ThePowerButtonIsDescribedByTheStateLine) {
  PowerButton* power = card()->powerButton();
  EXPECT_EQ(reader(power)->text(QAccessible::Description),
            QStringLiteral("未连接，自动选择，优先使用低延迟节点，准备就绪"));
  AccessEvents events;
  routes.json("GET /v1/status", R"({"state":"running"})");
  run(model->toggleConnect());
  settle();
  ASSERT_TRUE(model->connected());
  const QString described = reader(power)->text(QAccessible::Description);
  EXPECT_TRUE(described.startsWith(QStringLiteral("已连接，"))) << described.toStdString();
  EXPECT_TRUE(described.endsWith(QStringLiteral("，连接正常"))) << described.toStdString();
  EXPECT_FALSE(events.of(QAccessible::DescriptionChanged).isEmpty());
}

// "续费套餐" carries the plan box's lines; the plan name is a link named for
// where it leads, which Tab reaches and Return follows.
TEST_F(HomeReader, ThePlanBoxIsHeardOnTheWayOfTab) {
  auto* box = static_cast<PlanBox*>(card()->planBox());
  const QString described = reader(box->renewButton())->text(QAccessible::Description);
  EXPECT_TRUE(described.startsWith(QStringLiteral("Pro 月付，到期 "))) << described.toStdString();
  EXPECT_TRUE(described.contains(QStringLiteral("重置 12 天后"))) << described.toStdString();
  EXPECT_TRUE(described.endsWith(QStringLiteral("，已用 15.0 GB 共 100 GB")))
      << described.toStdString();

  PlanNameText* name = box->nameView();
  QAccessibleInterface* link = reader(name);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("流量用量"));
  EXPECT_EQ(link->text(QAccessible::Description), QStringLiteral("Pro 月付"));
  EXPECT_TRUE(name->focusPolicy() & Qt::TabFocus);
  name->setFocus(Qt::TabFocusReason);
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(model->stack().size(), 1) << "the plan's details";

  routes.json("GET /v1/account", R"({"email":"u@example.com","state":"none"})");
  run(model->reloadAccount());
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("商店"));
}

// The bell's dot is heard in its name, with the count.
TEST_F(HomeReader, TheBellSaysHowManyNoticesAreUnread) {
  IconCircleButton* bell = home_->bell();
  EXPECT_EQ(reader(bell)->text(QAccessible::Name), QStringLiteral("公告"));
  AccessEvents events;
  model->setMemo(QStringLiteral("unreadNotices"), 3);
  model->objectWillChange();
  QCoreApplication::processEvents();
  EXPECT_EQ(reader(bell)->text(QAccessible::Name), QStringLiteral("公告，3 条未读"));
  EXPECT_EQ(events.of(QAccessible::NameChanged).size(), 1);
  model->setMemo(QStringLiteral("unreadNotices"), qint64(0));
  model->objectWillChange();
  QCoreApplication::processEvents();
  EXPECT_EQ(reader(bell)->text(QAccessible::Name), QStringLiteral("公告"));
}

}  // namespace
