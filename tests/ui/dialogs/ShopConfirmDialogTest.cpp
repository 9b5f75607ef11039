/*
 * Checks how a confirmation dialog treats each outcome of its asynchronous action, and what that
 * does to the model's dialog slot and sign-in phase. The fixture fills the slot with a placeholder
 * and holds the dialog itself, so a test can drop the dialog or refill the slot independently. A
 * confirm starts the stub, which suspends on a timer: assertions right after it see the working
 * state, and idle() then runs events until the result has arrived.
 */
#include "ui/UiTestSupport.h"

#include "core/CoreError.h"
#include "harness/CoreIdle.h"
#include "model/Tasks.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/text/TextLabel.h"

#include <QCoroTimer>
#include <QPointer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A stubbed action: waits a moment like a core call, counts its runs, then
// succeeds or throws what it was given.
struct Stub {
  int runs = 0;
  // Null means success. It is read only after the wait, so a test may still set it while a run is
  // suspended.
  std::exception_ptr failure;
  bool held = false;  // waits until cleared, like a core call that takes its time

  // The pointer is copied into the coroutine's frame, so a run outlives the Action that started
  // it, but the Stub must outlive the run.
  static QCoro::Task<> run(Stub* stub) {
    ++stub->runs;
    // Waits at least once even when not held, so the action cannot finish inside confirm() and the
    // working state can be observed.
    do {
      co_await QCoro::sleepFor(5ms);
    } while (stub->held);
    if (stub->failure) std::rethrow_exception(stub->failure);
  }
  ShopConfirmDialog::Action action() {
    return [this] { return run(this); };
  }
};

class ConfirmDialog : public ::testing::Test {
 protected:
  // Opens a dialog in the model's slot and builds it, as the dialog host does.
  ShopConfirmDialog* open(bool locked = false) {
    // The slot's own factory builds nothing; the widget under test belongs to the fixture, so
    // closing the slot does not delete it.
    m->showDialog([] { return nullptr; }, 420, locked);
    dialog.reset(new ShopConfirmDialog(*m, QStringLiteral("取消这笔订单？"), QStringLiteral("取消后需要重新下单。"),
                                       QStringLiteral("确认取消"), stub.action()));
    return dialog.get();
  }

  // Reads the dialog at each poll, so it must not be used after dialog.reset().
  bool idle() { return waitUntil([this] { return !dialog->working(); }); }

  // Members are destroyed in reverse order: the dialog goes before the stub and the model it
  // refers to.
  std::unique_ptr<AppModel> m = UiTest::model();
  Stub stub;
  std::unique_ptr<ShopConfirmDialog> dialog;
};

TEST_F(ConfirmDialog, SuccessClosesTheDialogAndUnlocksTheSlot) {
  // Opened locked, so that the unlocked slot at the end is a result of the success and not the
  // starting state.
  open(true);
  ASSERT_TRUE(m->dialogLocked());
  dialog->buttons()->confirmButton()->click();
  EXPECT_TRUE(dialog->working());
  // Busy, not disabled: the focus stays where the press left it.
  EXPECT_FALSE(Busy::pressable(dialog->buttons()->confirmButton()));
  EXPECT_FALSE(Busy::pressable(dialog->buttons()->cancelButton()));
  ASSERT_TRUE(idle());
  EXPECT_FALSE(m->dialog().has_value());
  EXPECT_FALSE(m->dialogLocked());
  EXPECT_EQ(stub.runs, 1);
}

TEST_F(ConfirmDialog, SecondPressWhileWorkingStartsNothing) {
  open();
  dialog->confirm();
  // Both calls come before the stub's timer can fire. Runs are counted on entry, so a second start
  // would make the count 2.
  dialog->confirm();
  ASSERT_TRUE(idle());
  EXPECT_EQ(stub.runs, 1);
}

TEST_F(ConfirmDialog, AuthFailureClosesTheDialogAndEndsTheSignIn) {
  stub.failure = std::make_exception_ptr(CoreError(QStringLiteral("auth"), QStringLiteral("expired")));
  open();
  dialog->confirm();
  ASSERT_TRUE(idle());
  EXPECT_FALSE(m->dialog().has_value());
  EXPECT_EQ(m->phase().kind, AppModel::Phase::auth);
  EXPECT_FALSE(dialog->error().has_value());
}

TEST_F(ConfirmDialog, AuthFailureOfAnEarlierSignInLeavesTheNewOneAlone) {
  stub.failure =
      std::make_exception_ptr(CoreError(QStringLiteral("auth"), QStringLiteral("expired")));
  // Keeps the action suspended across the change of sign-in below; its failure then arrives when
  // another sign-in is current.
  stub.held = true;
  open();
  dialog->confirm();
  // The sign-in ends and a new one begins while the action still runs.
  m->showAuth();
  Tasks::spawn(m->showMain());
  ASSERT_EQ(m->phase().kind, AppModel::Phase::main);
  stub.held = false;
  ASSERT_TRUE(idle());
  EXPECT_EQ(m->phase().kind, AppModel::Phase::main);
  EXPECT_FALSE(m->authNotice().has_value());
  // The new sign-in's own calls go on: let them end and their answers come
  // back before the model goes.
  EXPECT_TRUE(waitForCoreIdle(5000));
}

TEST_F(ConfirmDialog, OtherFailuresShowTheirMessageAndKeepTheDialogOpen) {
  // Near misses of "auth": empty, other case, a trailing space, another word. Only the exact kind
  // may end the sign-in.
  for (const QString& kind : {QString(), QStringLiteral("Auth"), QStringLiteral("auth "), QStringLiteral("unreachable")}) {
    stub.failure = std::make_exception_ptr(CoreError(kind, QStringLiteral("核心没有响应，请稍后再试")));
    open();
    dialog->confirm();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(m->dialog().has_value()) << kind.toStdString();
    EXPECT_EQ(dialog->error(), QStringLiteral("核心没有响应，请稍后再试"));
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("核心没有响应，请稍后再试"));
    EXPECT_TRUE(dialog->buttons()->confirmButton()->isEnabled());
    // No test step here starts a sign-in, so the phase must still be the model's first one.
    EXPECT_EQ(m->phase().kind, AppModel::Phase::starting);
  }
}

TEST_F(ConfirmDialog, ErrorOfAnotherTypeShowsItsDescription) {
  stub.failure = std::make_exception_ptr(std::runtime_error("disk full"));
  open();
  dialog->confirm();
  ASSERT_TRUE(idle());
  EXPECT_EQ(dialog->error(), QStringLiteral("disk full"));
}

TEST_F(ConfirmDialog, EmptyMessageStillCountsAsAnError) {
  stub.failure = std::make_exception_ptr(CoreError(QString(), QString()));
  open();
  dialog->confirm();
  ASSERT_TRUE(idle());
  // An optional without a value does not equal an empty string, so this tells an error without
  // text from no error.
  EXPECT_EQ(dialog->error(), QString());
  // The dialog is never shown, so isVisible() would be false whatever the label's state;
  // isVisibleTo() asks about the label relative to the dialog.
  EXPECT_TRUE(dialog->errorLabel()->isVisibleTo(dialog.get()));
}

TEST_F(ConfirmDialog, ConfirmingAgainClearsTheShownErrorFirst) {
  stub.failure = std::make_exception_ptr(CoreError(QString(), QStringLiteral("x")));
  open();
  dialog->confirm();
  ASSERT_TRUE(idle());
  stub.failure = nullptr;
  dialog->confirm();
  // Checked before events run again, so it is the new press that clears the error, not the later
  // success.
  EXPECT_FALSE(dialog->error().has_value());
  ASSERT_TRUE(idle());
  EXPECT_FALSE(m->dialog().has_value());
}

TEST_F(ConfirmDialog, CancelClosesWithoutRunningTheAction) {
  open();
  dialog->buttons()->cancelButton()->click();
  EXPECT_FALSE(m->dialog().has_value());
  EXPECT_EQ(stub.runs, 0);
}

TEST_F(ConfirmDialog, LateSuccessLeavesADialogOpenedSinceAlone) {
  open();
  dialog->confirm();
  // Takes over the slot while the action is suspended. The late success must leave this id, and
  // its lock, in place.
  const QUuid other = m->showDialog([] { return nullptr; }, 460, true);
  ASSERT_TRUE(idle());
  ASSERT_TRUE(m->dialog().has_value());
  EXPECT_EQ(m->dialog()->id, other);
  EXPECT_TRUE(m->dialogLocked());
}

TEST_F(ConfirmDialog, ActionRunsToItsEndWhenTheDialogWentAway) {
  open();
  dialog->confirm();
  dialog.reset();
  // With the dialog gone, the emptied slot is the sign that the action ended; the run count alone
  // rises at its start.
  ASSERT_TRUE(waitUntil([this] { return !m->dialog().has_value(); }));
  EXPECT_EQ(stub.runs, 1);
}

QCoro::Task<> nothing() { co_return; }

TEST(ConfirmDialogOpen, OpensTheConfirmationInTheDialogSlotWhileTheModelLives) {
  auto m = UiTest::model();
  const QString confirm = QStringLiteral("确认重置");
  ShopConfirmDialog::open(*m, QStringLiteral("重置订阅链接"), QStringLiteral("msg"), confirm, &nothing);
  ASSERT_TRUE(m->dialog().has_value());
  EXPECT_EQ(m->dialogWidth(), 420);
  EXPECT_FALSE(m->dialogLocked());
  std::unique_ptr<QWidget> view(m->dialog()->view());
  auto* dialog = qobject_cast<ShopConfirmDialog*>(view.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), confirm);

  const ViewFactory factory = ShopConfirmDialog::factory(*m, QString(), QString(), confirm, &nothing);
  // The view goes before the model it was built on; the factory outlives both and must then return
  // null.
  view.reset();
  m.reset();
  EXPECT_EQ(factory(), nullptr);
}

TEST(ConfirmDialogHook, InstalledHookBuildsTheDialogFromTheRequest) {
  auto m = UiTest::model();
  ShopConfirmDialog::install(*m);
  ASSERT_TRUE(m->features.makeConfirmDialog);
  ConfirmRequest request{QStringLiteral("检测到其他代理软件"), QStringLiteral("msg"),
                         QStringLiteral("仍然连接"), &nothing};
  ViewFactory factory = m->features.makeConfirmDialog(request);
  std::unique_ptr<QWidget> view(factory());
  auto* dialog = qobject_cast<ShopConfirmDialog*>(view.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), QStringLiteral("仍然连接"));
}

}  // namespace
