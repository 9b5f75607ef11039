/*
 * Drives the change-password dialog against a scripted server and checks what it sends, shows and
 * leaves in the model. The fixture signs in first, open() then builds the widget from the model's
 * view factory, and fill() and submit() work on that widget through dialog_. Each test then
 * compares three places: the dialog's own error and working state, the model's dialog, toast and
 * phase, and the requests the server recorded. Replies arrive only as the event loop runs, so
 * settle() separates the state during a request from the state after it.
 */
#include "AccountFixture.h"

#include "account/ChangePasswordDialog.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace account_test {
namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

// A view factory that builds nothing, for a dialog that is compared by id alone.
QWidget* noView() {
  return nullptr;
}

class ChangePasswordTest : public AccountTest {
 protected:
  void SetUp() override {
    // The route must exist before start() is spawned, since its answer puts the model in the main
    // phase. The assertion below stops a test whose sign-in failed.
    routes.json("GET /v1/hello", R"({"logged_in":true})");
    Tasks::spawn(model->start());
    settle();
    ASSERT_EQ(model->phase(), AppModel::Phase::main);
  }

  // Opens the dialog as the account page does and builds it as the host would.
  ChangePasswordDialog& open() {
    ChangePasswordDialog::open(*model);
    EXPECT_TRUE(model->dialog().has_value());
    EXPECT_EQ(model->dialogWidth(), 420);
    EXPECT_FALSE(model->dialogLocked());
    // The test owns the widget that view() returns. Calling open() again destroys the previous
    // one, so a reference from an earlier call must not be used afterwards.
    dialog_.reset(static_cast<ChangePasswordDialog*>(model->dialog()->view()));
    return *dialog_;
  }

  // Writes through dialog_, so open() has to come first.
  void fill(const char* old, const char* pw, const char* again) {
    dialog_->parts().old->setText(u(old));
    dialog_->parts().pw->setText(u(pw));
    dialog_->parts().again->setText(u(again));
  }

  // Returns only after settling, so a test that needs to look at a pending request clicks the
  // button itself.
  void submit() {
    dialog_->parts().submit->click();
    settle();
  }

  std::unique_ptr<ChangePasswordDialog> dialog_;
};

// Each failed check names a field, which takes the focus with its text
// selected: the correction replaces what failed.
TEST_F(ChangePasswordTest, RulesInOrderWithoutARequest) {
  using Field = LookTextField* ChangePasswordDialog::Parts::*;
  // Rows break several rules at once to fix their order. The first has an empty current password,
  // a one-character new one and a mismatch, yet expects the message about the current password.
  // The row of accented letters is also a mismatch with "x" but expects the length message: 7
  // letters plus 7 combining accents are 14 code points, which still count as 7 characters.
  struct Case {
    const char* old;
    const char* pw;
    const char* again;
    const char* message;
    Field field;
  } cases[] = {
      {"", "1", "2", "请输入当前密码", &ChangePasswordDialog::Parts::old},
      {"old", "1234567", "1234567", "新密码至少 8 位", &ChangePasswordDialog::Parts::pw},
      {"old",
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       "x", "新密码至少 8 位",
       &ChangePasswordDialog::Parts::pw},  // seven characters of two code points each
      {"old", "12345678", "12345679", "两次输入的新密码不一致",
       &ChangePasswordDialog::Parts::again},
      {"old", "12345678", "", "两次输入的新密码不一致", &ChangePasswordDialog::Parts::again},
  };
  ChangePasswordDialog& dialog = open();
  dialog.show();
  // The focus checks below need an active window, as focusWidget() reports the focus of the
  // application's active window.
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  for (const Case& c : cases) {
    fill(c.old, c.pw, c.again);
    // Takes the focus off the fields before each attempt. Two successive rows name the new
    // password field, and without this the second could pass on focus left over from the first.
    dialog.parts().submit->setFocus(Qt::TabFocusReason);
    submit();
    EXPECT_EQ(dialog.error(), u(c.message)) << c.old << " " << c.pw;
    EXPECT_EQ(dialog.parts().error->text(), u(c.message));
    EXPECT_FALSE(dialog.working());
    QLineEdit* named = (dialog.parts().*c.field)->lineEdit();
    EXPECT_EQ(QApplication::focusWidget(), named) << c.message;
    EXPECT_EQ(named->selectedText(), named->text()) << c.message;
  }
  EXPECT_TRUE(requestsTo(u("/v1/password/change")).isEmpty());
  EXPECT_FALSE(model->toast().has_value());
  // Editing a field leaves the message as it is.
  dialog.parts().again->setText(u("12345678"));
  EXPECT_EQ(dialog.error(), u("两次输入的新密码不一致"));
}

TEST_F(ChangePasswordTest, SuccessSendsTheBodyClosesAndToasts) {
  open();
  // Eight Chinese characters are eight; a current password of spaces is one.
  fill("   ",
       "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86"
       "\xE7\xA0\x81",
       "\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86"
       "\xE7\xA0\x81");
  submit();
  // The three spaces must arrive untrimmed, and the repeated password is not part of the body. The
  // new password is 24 bytes of UTF-8 but 8 characters, so it just meets the minimum.
  EXPECT_EQ(bodyOf(u("/v1/password/change")),
            (QJsonObject{{"old", "   "}, {"password", u("密码密码密码密码")}}));
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_EQ(model->toast(), u("密码已修改"));
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

TEST_F(ChangePasswordTest, RefusalOfAnyKindStaysInTheDialog) {
  // Both error kinds come with status 401, and neither may move the model out of the main phase.
  // The typed text has to survive too, so the user can correct it.
  for (const char* kind : {"auth", ""}) {
    routes.error("POST /v1/password/change", u("当前密码错误"), u(kind), 401);
    ChangePasswordDialog& dialog = open();
    fill("wrong", "12345678", "12345678");
    submit();
    EXPECT_EQ(dialog.error(), u("当前密码错误")) << kind;
    EXPECT_FALSE(dialog.working());
    EXPECT_TRUE(dialog.parts().submit->isEnabled());
    EXPECT_TRUE(model->dialog().has_value());
    EXPECT_EQ(model->phase(), AppModel::Phase::main) << kind;
    EXPECT_FALSE(model->toast().has_value());
    EXPECT_EQ(dialog.parts().old->text(), u("wrong"));
    EXPECT_EQ(dialog.parts().pw->text(), u("12345678"));
    EXPECT_EQ(dialog.parts().again->text(), u("12345678"));
  }
}

TEST_F(ChangePasswordTest, UnreachableCoreShowsTheLinkMessage) {
  ChangePasswordDialog& dialog = open();
  // Replaced only now because SetUp needed an answered hello. Every later request has its
  // connection closed without a reply, and the test asks for some message without fixing its
  // wording.
  core_.setHandler([](const RecordedRequest&) {
    ScriptedReply reply;
    reply.ending = ScriptedReply::Ending::closeWithoutReply;
    return reply;
  });
  fill("old", "12345678", "12345678");
  submit();
  EXPECT_TRUE(dialog.error().has_value());
  EXPECT_FALSE(dialog.working());
}

TEST_F(ChangePasswordTest, WorkingMakesTheButtonBusyAndIgnoresReturn) {
  ScriptedReply slow = ScriptedReply::json("{}");
  // The delay keeps the request pending while the checks after the first Return run.
  slow.delay = std::chrono::milliseconds(150);
  routes.set("POST /v1/password/change", slow);
  ChangePasswordDialog& dialog = open();
  fill("old", "12345678", "12345678");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dialog.parts().again->lineEdit(), &press);
  EXPECT_TRUE(dialog.working());
  EXPECT_FALSE(Busy::pressable(dialog.parts().submit));
  EXPECT_TRUE(dialog.parts().cancel->isEnabled());
  // sendEvent delivers at once, so this second Return arrives while the first request is still
  // pending. The count of one at the end shows it was ignored.
  QApplication::sendEvent(dialog.parts().again->lineEdit(), &press);
  settle();
  EXPECT_EQ(requestsTo(u("/v1/password/change")).size(), 1);
}

TEST_F(ChangePasswordTest, LateSuccessLeavesAnotherDialogOpen) {
  ScriptedReply slow = ScriptedReply::json("{}");
  slow.delay = std::chrono::milliseconds(150);
  routes.set("POST /v1/password/change", slow);
  ChangePasswordDialog& dialog = open();
  fill("old", "12345678", "12345678");
  // Clicked directly because submit() would settle and let the reply in before the cancel.
  dialog.parts().submit->click();
  // The user cancels, the host drops the view, and another dialog opens.
  dialog.parts().cancel->click();
  EXPECT_FALSE(model->dialog().has_value());
  // From here the dialog reference dangles; the rest of the test reads only the model.
  dialog_.reset();
  // The id tells the two dialogs apart: the late reply must still raise its toast but may not
  // close a dialog it did not open.
  const QUuid other = model->showDialog(noView, 460, false);
  settle();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialog()->id, other);
  EXPECT_EQ(model->toast(), u("密码已修改"));
}

TEST_F(ChangePasswordTest, CancelClosesWithoutARequest) {
  open();
  fill("old", "12345678", "12345678");
  dialog_->parts().cancel->click();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_TRUE(requestsTo(u("/v1/password/change")).isEmpty());
}

}  // namespace
}  // namespace account_test
