/*
 * Checks what becomes of a request started from a dialog once its answer arrives: where an error
 * is shown, whether the sign-in ends and whether the dialog closes, under different rules. A test
 * scripts an answer, sends the request through the guard and reads the reply that a spawned task
 * leaves in shared storage. The late-answer tests hold the answer back, change the dialog or the
 * sign-in meanwhile, and then release it. The dialog's slot id and its view object are kept apart,
 * so a test can end one without the other.
 */
#include "model/DialogCall.h"
#include "model/ModelFixture.h"

#include <QObject>

#include <memory>
#include <optional>

namespace {

using namespace Qt::Literals::StringLiterals;
using DialogCall::Auth;
using DialogCall::Rules;
using DialogCall::Shown;
using Reply = DialogCall::Reply<QObject>;

const QString kRequest = u"POST /v1/password/change"_s;

// How the stand-in answers the dialog's request.
enum class Answer { success, failure, auth };

void PrintTo(Answer answer, std::ostream* out) {
  *out << (answer == Answer::success ? "success" : answer == Answer::failure ? "failure" : "auth");
}

// The two failures differ in status and in kind: 400 with an empty kind against 401 with "auth".
// The auth case breaks out to the final return, which gives every path a value.
ScriptedReply reply(Answer answer) {
  switch (answer) {
    case Answer::success:
      return ScriptedReply::json("{}");
    case Answer::failure:
      return ScriptedReply::json(R"({"error":"当前密码错误","kind":""})", 400);
    case Answer::auth:
      break;
  }
  return ScriptedReply::json(R"({"error":"登录已失效","kind":"auth"})", 401);
}

// Moves the finished reply into shared storage. The pointer is taken by value and so lives in the
// coroutine's frame, which keeps the storage alive even if the task outlasts the test. Until then
// the optional is empty, so no answer yet can be told from a failed one.
template <class R>
QCoro::Task<> keep(QCoro::Task<R> call, std::shared_ptr<std::optional<R>> into) {
  *into = co_await std::move(call);
}

// A signed-in model with one dialog in its slot: a plain object stands for
// the dialog's view, as the guard asks nothing else of it.
class DialogCallTest : public ModelTest {
 protected:
  void SetUp() override {
    startSignedIn();
    id_ = model->showDialog([] { return nullptr; }, 420, false);
  }

  // Sends the dialog's request under rules; the reply lands in reply_.
  void ask(const Rules& rules) {
    // Returns without waiting for the answer, so the caller must let the task finish before it
    // reads the reply.
    Tasks::spawn(
        keep(DialogCall::run(*model, dialog_.get(), id_,
                             model->core.changePassword(u"old"_s, u"new-password"_s), rules),
             reply_));
  }
  void askAnswered(Answer answer, const Rules& rules) {
    // The answer has to be scripted before the request goes out.
    core_.script(reply(answer));
    ask(rules);
    settle();
    ASSERT_TRUE(reply_->has_value()) << "the guard never answered";
  }
  // The user closes the dialog and opens another one.
  QUuid closeAndOpenAnother() {
    // Ends both halves of the old dialog, its place in the slot and its view object, then fills
    // the slot again. The new id is what a late answer must leave alone.
    model->dismissDialog();
    dialog_.reset();
    return model->showDialog([] { return nullptr; }, 460, false);
  }

  // Goes through the pointer and then the optional, so it may be called only after an answer has
  // landed.
  const Reply& got() const { return **reply_; }

  QUuid id_;
  std::unique_ptr<QObject> dialog_ = std::make_unique<QObject>();
  // Tests that hold an answer back in a loop reset this first, or the reply of the last round
  // would pass for the new one.
  std::shared_ptr<std::optional<Reply>> reply_ = std::make_shared<std::optional<Reply>>();
};

TEST_F(DialogCallTest, AuthFailureClosesTheDialogAndEndsTheSignIn) {
  // The reply tells view and model apart: the view object is still alive and is handed back, while
  // model() is null because the sign-in it belonged to is over.
  askAnswered(Answer::auth, Rules{Auth::endsSignIn, Shown::inDialog});
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_TRUE(model->authNotice().has_value());
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(got().error) << "the sign-in screen says it, not the dialog";
  EXPECT_FALSE(got().model()) << "the sign-in has ended";
  EXPECT_EQ(got().view(), dialog_.get());
}

TEST_F(DialogCallTest, AuthFailureShownAsAToastEndsTheSignInAsAPageDoes) {
  askAnswered(Answer::auth, Rules{Auth::endsSignIn, Shown::toast});
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(DialogCallTest, OrdinaryAuthFailureStaysInTheDialogAndKeepsTheSignIn) {
  // The third rule asks to close on success. It is set here to show that it has no effect on a
  // failure.
  askAnswered(Answer::auth, Rules{Auth::ordinary, Shown::inDialog, true});
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialog()->id, id_);
  EXPECT_EQ(got().error, u"登录已失效"_s);
  EXPECT_FALSE(got().succeeded());
  EXPECT_TRUE(got().open());
}

TEST_F(DialogCallTest, OrdinaryAuthFailureShownAsAToast) {
  askAnswered(Answer::auth, Rules{Auth::ordinary, Shown::toast});
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_EQ(model->toast(), u"登录已失效"_s);
  EXPECT_FALSE(got().error);
}

TEST_F(DialogCallTest, OtherFailuresGoWhereTheRulesSay) {
  for (const Shown shown : {Shown::inDialog, Shown::toast}) {
    // Puts the toast back to an empty text, so the round that shows its error in the dialog is not
    // judged by an earlier toast.
    model->show(QString());
    askAnswered(Answer::failure, Rules{Auth::endsSignIn, shown, true});
    const bool inDialog = shown == Shown::inDialog;
    EXPECT_EQ(got().error, inDialog ? std::optional(u"当前密码错误"_s) : std::nullopt);
    EXPECT_EQ(model->toast(), inDialog ? QString() : u"当前密码错误"_s);
    EXPECT_TRUE(got().open()) << "a failure keeps the dialog open";
    EXPECT_EQ(model->phase(), AppModel::Phase::main);
  }
}

TEST_F(DialogCallTest, SuccessClosesTheDialogOnlyWhenTheRulesSaySo) {
  // The order matters: the first round leaves the dialog open, and the second needs it there to
  // close it.
  for (const bool close : {false, true}) {
    askAnswered(Answer::success, Rules{Auth::endsSignIn, Shown::inDialog, close});
    EXPECT_TRUE(got().succeeded());
    EXPECT_FALSE(got().error);
    EXPECT_EQ(got().model(), model.get());
    EXPECT_EQ(model->dialog().has_value(), !close);
  }
}

TEST_F(DialogCallTest, AnswerOfARequestWithAValueIsHandedBack) {
  core_.script(ScriptedReply::json(R"({"available":true,"version_name":"2.0"})"));
  // Needs storage of its own, as the reply type here also carries an UpdateInfo and does not fit
  // reply_.
  auto into = std::make_shared<std::optional<DialogCall::Reply<QObject, UpdateInfo>>>();
  Tasks::spawn(
      keep(DialogCall::run(*model, dialog_.get(), id_, model->core.update(true), Rules{}), into));
  settle();
  ASSERT_TRUE(into->has_value());
  ASSERT_TRUE((*into)->value.has_value());
  EXPECT_EQ((*into)->value->version_name, u"2.0"_s);
}

// Adds a parameter to the dialog fixture, so its tests run once each for success, failure and
// auth.
class LateAnswer : public DialogCallTest, public ::testing::WithParamInterface<Answer> {};

// The user closed the dialog and opened another one while the request ran.
TEST_P(LateAnswer, AfterTheDialogClosedTouchesNeitherItNorTheDialogOpenedSince) {
  ASSERT_NO_FATAL_FAILURE(holdNext(reply(GetParam())));
  ask(Rules{Auth::ordinary, Shown::inDialog, true});
  // Waits until the request is really being held, so that the dialog changes while it is under way
  // and not before it was sent.
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  const QUuid other = closeAndOpenAnother();
  core_.releaseHeld();
  settle();
  ASSERT_TRUE(reply_->has_value());
  // Null because the view object was destroyed, even for a success.
  EXPECT_EQ(got().view(), nullptr);
  EXPECT_FALSE(got().open());
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialog()->id, other);
  EXPECT_FALSE(model->toast().has_value());
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

// The user signed out and in again while the request ran, and opened a
// dialog of the new sign-in: the old answer is nobody's.
TEST_P(LateAnswer, AfterASignOutTouchesNothingAndLeavesTheNewSignInAlone) {
  for (const Shown shown : {Shown::inDialog, Shown::toast}) {
    SCOPED_TRACE(shown == Shown::inDialog ? "in the dialog" : "as a toast");
    reply_->reset();
    ASSERT_NO_FATAL_FAILURE(holdNext(reply(GetParam())));
    // With endsSignIn, an auth answer would throw the user out of the new sign-in if the guard did
    // not tie it to the old one.
    ask(Rules{Auth::endsSignIn, shown, true});
    QUuid witness;
    ASSERT_NO_FATAL_FAILURE(answerLateIntoANewSignIn(
        [&] { witness = model->showDialog([] { return nullptr; }, 460, false); }));
    ASSERT_TRUE(reply_->has_value());
    EXPECT_EQ(model->phase(), AppModel::Phase::main);
    EXPECT_FALSE(model->authNotice().has_value());
    EXPECT_FALSE(model->toast().has_value());
    ASSERT_TRUE(model->dialog().has_value());
    EXPECT_EQ(model->dialog()->id, witness);
    EXPECT_FALSE(got().succeeded());
    EXPECT_FALSE(got().error);
    EXPECT_EQ(got().model(), nullptr);
    // The dialog itself, still there, learns only that its request is over.
    EXPECT_EQ(got().view(), dialog_.get());
    // Swaps the witness for a fresh dialog, so that id_ names the one in the slot when the next
    // round asks.
    model->closeDialog(witness);
    id_ = model->showDialog([] { return nullptr; }, 420, false);
  }
}

// A success that leads on to a page (the cashier after a top-up) clears the
// slot, whichever dialog the user opened while it ran; a locked one (a
// required update) stays.
TEST_F(DialogCallTest, ALateSuccessThatLeadsToAPageClearsTheSlotUnlessItIsLocked) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "open");
    reply_->reset();
    ASSERT_NO_FATAL_FAILURE(holdNext(reply(Answer::success)));
    // Names only two rules and leaves the others at their defaults. Unlike closing on success,
    // this one acts on the slot and not on the dialog that asked.
    ask(Rules{.auth = Auth::ordinary, .clearSlotOnSuccess = true});
    ASSERT_NO_FATAL_FAILURE(awaitHeld());
    model->dismissDialog();
    const QUuid other = model->showDialog([] { return nullptr; }, 460, locked);
    core_.releaseHeld();
    settle();
    ASSERT_TRUE(reply_->has_value());
    EXPECT_TRUE(got().succeeded());
    // In the open round the later dialog is cleared away; in the locked round it must still be
    // there.
    EXPECT_EQ(model->dialog().has_value(), locked);
    EXPECT_EQ(model->dialogLocked(), locked);
    // The locked dialog is still in the slot at this point, so it is closed by its id before the
    // next one is shown.
    model->closeDialog(other);
    id_ = model->showDialog([] { return nullptr; }, 420, false);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, LateAnswer,
                         ::testing::Values(Answer::success, Answer::failure, Answer::auth));

}  // namespace
