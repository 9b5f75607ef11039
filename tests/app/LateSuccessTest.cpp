// Every success that acts on the model belongs to the sign-in it was asked
// in: an answer held back past a sign-out and a new sign-in changes nothing
// in the new one. The views stay alive here on purpose (a page the test
// holds), so that only the sign-in generation can stop them.
#include "app/Program.h"
#include "model/ModelFixture.h"

#include "account/AccountPage.h"
#include "account/ChangePasswordDialog.h"
#include "account/RefreshAccountButton.h"
#include "model/AdvancedStore.h"
#include "network/RuleEditDialog.h"
#include "network/RulesPage.h"
#include "support/NewTicketDialog.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "wallet/DepositDialog.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/InvitePage.h"
#include "wallet/TransferDialog.h"
#include "wallet/WithdrawDialog.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Qt::Literals::StringLiterals;

// Holds one rule, r1, so the cases that delete or edit the first rule have one to work on.
const QByteArray kRules =
    R"({"settings":{"custom_rules":[{"id":"r1","type":"DOMAIN","value":"a.example","target":"proxy"}]},)"
    R"("nodes":[]})";

// A signed-in model on the stand-in core with every feature layer installed
// as the program installs them.
class LateSuccess : public ModelTest {
 public:
  LateSuccess() {
    Program::installFeatures(*model, [] { return nullptr; });
    routes.json("GET /v1/account", R"({"email":"u@example.com","state":"ok","balance":1200})");
    routes.json("GET /v1/orders?cached=1", "null");
    routes.json("GET /v1/orders", "[]");
    routes.json("GET /v1/tickets?cached=1", "null");
    routes.json("GET /v1/tickets", R"([{"id":7}])");
    routes.json("POST /v1/tickets/get", R"({"id":7,"replied":true,"messages":[]})");
    routes.json("POST /v1/gift/check", R"({"supported":true,"name":"卡","can_redeem":true})");
    routes.json("GET /v1/advanced", kRules);
    routes.json("GET /v1/rules", R"({"custom":[],"builtin":true})");
    routes.json("GET /v1/invite?cached=1", "null");
    routes.json("GET /v1/invite", R"({"available":500})");
  }

  // The cases are functions outside the class and reach the model through here.
  AppModel& m() { return *model; }
  void rest() { settleAroundHeld(); }

  // Keeps a view of the test alive past the sign-out.
  template <class T>
  T* keep(T* view) {
    // Takes ownership, so a view must be handed over only once and must not have a parent that
    // deletes it too.
    kept_.emplace_back(view);
    return view;
  }
  // Builds the open dialog as the dialog host does, and keeps it.
  template <class T>
  T* dialog() {
    // ASSERT macros return void and cannot be used in a function with a result, hence the failure
    // and the explicit return.
    if (!model->dialog()) {
      ADD_FAILURE() << "no dialog is open";
      return nullptr;
    }
    // Each call builds another view of the same dialog. A case that needs its dialog again must
    // hold on to the pointer: a second gift card view would not have the code checked in the
    // first. The view is kept before the cast, so it is owned even if it has the wrong type.
    auto* typed = qobject_cast<T*>(keep(model->dialog()->view()));
    EXPECT_NE(typed, nullptr) << "another dialog is open";
    return typed;
  }

  // Holds the answer to the request that send() makes (prepare() readies
  // the views and asks what they need first); then the user signs out and in
  // again, opens a dialog of the new sign-in, and the answer comes.
  void answerLate(const QString& request, const QByteArray& answer,
                  const std::function<void()>& prepare, const std::function<void()>& send) {
    if (prepare) prepare();
    // What prepare() asked must be finished before the hold is set, or the hold would catch one of
    // those requests instead of the one under test.
    rest();
    holdNext(ScriptedReply::json(answer));
    // Marks a place in the record of requests; since() lists what was asked after it.
    const int asked = mark();
    send();
    ASSERT_NO_FATAL_FAILURE(awaitHeld());
    // Exactly one request may go out. A case whose view reads something first has to do that in
    // prepare(), or this comparison fails.
    ASSERT_EQ(since(asked), QStringList{request});
    // This runs in the new sign-in, before the held answer is let go. The plain widget is a dialog
    // that a late success would wrongly close if it dismissed whatever is open. The mark is taken
    // last, so the requests of signing in again do not count as the old one's.
    answerLateIntoANewSignIn([this] {
      witness_ = model->showDialog([] { return new QWidget; }, 420, false);
      account_ = model->account();
      afterSignIn_ = mark();
    });
  }

  // Looks for the traces a success can leave: a follow-up request, a toast, a closed or replaced
  // dialog, a change of page, a memo or another account. The assertions come before the lines that
  // dereference what they check.
  void expectNothingChanged() {
    EXPECT_EQ(since(afterSignIn_), QStringList{}) << "asked on behalf of the old sign-in";
    EXPECT_FALSE(model->toast()) << model->toast().value_or(QString()).toStdString();
    ASSERT_TRUE(model->dialog()) << "the new sign-in's dialog was closed";
    // An open dialog is not enough: the id shows that it is still the witness and not one opened
    // in its place.
    EXPECT_EQ(model->dialog()->id, witness_);
    EXPECT_TRUE(model->stack().isEmpty());
    EXPECT_EQ(model->page(), Page::connect);
    EXPECT_FALSE(model->hasMemo(u"planChange"_s));
    ASSERT_TRUE(model->account());
    EXPECT_EQ(model->account()->email, account_->email);
    EXPECT_EQ(model->phase(), AppModel::Phase::main);
  }

 protected:
  // Runs after the constructor, so features and routes are in place before the sign-in asks for
  // anything.
  void SetUp() override { startSignedIn(); }
  // The views refer to the model, so they are destroyed while the whole fixture still stands.
  void TearDown() override { kept_.clear(); }

 private:
  std::vector<std::unique_ptr<QWidget>> kept_;
  // The id of the dialog opened in the new sign-in.
  QUuid witness_;
  std::optional<Account> account_;
  // Place in the record of requests once the new sign-in is complete.
  int afterSignIn_ = 0;
};

// One row of the table: a request, the success it gets too late, and how a user brings it about.
struct LateCase {
  const char* name;
  // Method and path with a space between, as since() reports them.
  QString request;
  QByteArray answer;
  // What the user opens first, if anything (the view, kept alive), then
  // what sends the request, given that view.
  std::function<QWidget*(LateSuccess&)> prepare;
  // Must lead to the one request above. The view is null for a case without prepare.
  std::function<void(LateSuccess&, QWidget*)> send;
};

// Without this, GoogleTest would print the case as raw bytes. It finds the function because it
// lies in the namespace of LateCase.
void PrintTo(const LateCase& c, std::ostream* os) {
  *os << c.name;
}

// Separate from LateSuccess because LateCase names that class in its functions, and this one in
// turn needs LateCase as its parameter.
class LateSuccessTest : public LateSuccess, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateSuccessTest, AnAnswerHeldPastASignOutAndANewSignInChangesNothing) {
  const LateCase& c = GetParam();
  // Captured by reference in both functions: prepare fills it in, and send reads it only
  // afterwards.
  QWidget* view = nullptr;
  const auto prepare = [&] {
    if (c.prepare) view = c.prepare(*this);
  };
  // A failed assertion inside answerLate() leaves only that function. This wrapper ends the test
  // as well, so the checks do not run without a witness dialog.
  ASSERT_NO_FATAL_FAILURE(answerLate(c.request, c.answer, prepare, [&] { c.send(*this, view); }));
  expectNothingChanged();
}

template <class T>
T* as(QWidget* view) {
  // Reports a wrong type but still returns, since a function with a result cannot use ASSERT.
  auto* typed = qobject_cast<T*>(view);
  EXPECT_NE(typed, nullptr);
  return typed;
}

// Returns before the rules have arrived. The rest() in answerLate() lets the load finish, so the
// first rule exists by the time send uses it.
QWidget* loadedRulesPage(LateSuccess& t) {
  auto* page = t.keep(new RulesPage(t.m()));
  Tasks::spawn(page->store()->load(t.m(), true));
  return page;
}

// GoogleTest builds the test names from the last function, so each name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EverySuccess, LateSuccessTest,
    ::testing::Values(
        LateCase{"TopUp", u"POST /v1/shop/deposit"_s, R"({"trade_no":"T-9"})", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   DepositDialog::open(t.m(), 1200);
                   auto* d = t.dialog<DepositDialog>();
                   d->amountField()->setText(u"10"_s);
                   d->buttons()->confirmButton()->click();
                 }},
        LateCase{"Transfer", u"POST /v1/invite/transfer"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   // The callback belongs to the old sign-in, so running it at all is a failure.
                   // The withdrawal and the new ticket use the same trap.
                   TransferDialog::open(t.m(), 500, [] { ADD_FAILURE() << "done ran"; });
                   t.dialog<TransferDialog>()->buttons()->confirmButton()->click();
                 }},
        LateCase{"Withdrawal", u"POST /v1/invite/withdraw"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   WithdrawDialog::open(t.m(), {u"支付宝"_s}, [] { ADD_FAILURE() << "done ran"; });
                   auto* d = t.dialog<WithdrawDialog>();
                   d->accountField()->setText(u"a@example.com"_s);
                   d->buttons()->confirmButton()->click();
                 }},
        LateCase{"Redemption", u"POST /v1/gift/redeem"_s, R"({"message":"已到账"})",
                 [](LateSuccess& t) -> QWidget* {
                   // Redeeming takes two requests. The check is made here and answered by its
                   // route, so that only the redemption is held.
                   t.m().features.openGiftCard();
                   auto* d = t.dialog<GiftCardDialog>();
                   d->codeField()->setText(u"GIFT-1"_s);
                   d->checkButton()->click();
                   return d;
                 },
                 [](LateSuccess&, QWidget* view) {
                   auto* d = as<GiftCardDialog>(view);
                   // The button depends on the answer to the check, which rest() has let arrive.
                   ASSERT_TRUE(d->redeemButton());
                   d->redeemButton()->click();
                 }},
        LateCase{"SubscriptionLinkReset", u"POST /v1/subscription/reset"_s, "{}",
                 [](LateSuccess& t) -> QWidget* { return t.keep(new AccountPage(t.m())); },
                 [](LateSuccess& t, QWidget* view) {
                   // The reset only opens a confirmation; the request goes out once that is
                   // confirmed.
                   as<AccountPage>(view)->resetSubscription();
                   t.dialog<ShopConfirmDialog>()->confirm();
                 }},
        LateCase{
            "AccountRefresh", u"GET /v1/account"_s, R"({"email":"old@example.com"})",
            [](LateSuccess& t) -> QWidget* { return t.keep(new AccountPage(t.m())); },
            [](LateSuccess&, QWidget* view) { as<AccountPage>(view)->parts().refresh->click(); }},
        LateCase{"TicketCloseFromTheList", u"POST /v1/tickets/close"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   // Ticket 7 is the one in the routed list. The page is kept, so it is still
                   // there when the answer to its close comes.
                   Tasks::spawn(t.keep(new TicketsPage(t.m()))->close(7));
                 }},
        LateCase{"TicketCloseInTheConversation", u"POST /v1/tickets/close"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   Tasks::spawn(t.keep(new TicketChat(t.m(), 7, [] {}))->closeTicket());
                 }},
        LateCase{"PasswordChange", u"POST /v1/password/change"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   ChangePasswordDialog::open(t.m());
                   auto* d = t.dialog<ChangePasswordDialog>();
                   d->parts().old->setText(u"old-password"_s);
                   // Both entries of the new password are the same and differ from the old one.
                   d->parts().pw->setText(u"new-password"_s);
                   d->parts().again->setText(u"new-password"_s);
                   d->parts().submit->click();
                 }},
        LateCase{"TicketReply", u"POST /v1/tickets/reply"_s, "{}",
                 [](LateSuccess& t) -> QWidget* {
                   auto* chat = t.keep(new TicketChat(t.m(), 7, [] {}));
                   // Loading the conversation is a request of its own, so it belongs to the
                   // preparation.
                   Tasks::spawn(chat->load());
                   return chat;
                 },
                 [](LateSuccess&, QWidget* view) {
                   auto* chat = as<TicketChat>(view);
                   chat->setReply(u"还是不行"_s);
                   Tasks::spawn(chat->send());
                 }},
        LateCase{"InviteCodeCreation", u"POST /v1/invite/code"_s, "{}",
                 [](LateSuccess& t) -> QWidget* { return t.keep(new InvitePage(t.m())); },
                 [](LateSuccess&, QWidget* view) {
                   auto* page = as<InvitePage>(view);
                   // The button is checked first because it may be null; a failure here leaves
                   // only this function, and the wait for the held request then fails too.
                   ASSERT_TRUE(page->parts().create);
                   page->parts().create->click();
                 }},
        LateCase{"TicketSubmit", u"POST /v1/tickets/create"_s, "{}", nullptr,
                 [](LateSuccess& t, QWidget*) {
                   // The dialog's maker is stored and called later by dialog(), so it carries its
                   // own copy of a pointer to the model.
                   AppModel* model = &t.m();
                   model->showDialog(
                       [model] {
                         return new NewTicketDialog(*model, [] { ADD_FAILURE() << "onDone ran"; });
                       },
                       480, false);
                   auto* d = t.dialog<NewTicketDialog>();
                   d->parts().subject->setText(u"无法连接"_s);
                   d->parts().message->setText(u"一直超时"_s);
                   d->parts().submit->click();
                 }},
        LateCase{"RuleDeletion", u"POST /v1/advanced"_s, "null", loadedRulesPage,
                 [](LateSuccess&, QWidget* view) {
                   // The page's own store supplies the rule, so the one removed is r1 as loaded
                   // from the route.
                   auto* page = as<RulesPage>(view);
                   Tasks::spawn(
                       page->remove(page->store()->state()->settings.custom_rules.first()));
                 }},
        LateCase{"RuleSaveInTheDialog", u"POST /v1/advanced"_s, "null", loadedRulesPage,
                 [](LateSuccess& t, QWidget* view) {
                   auto* page = as<RulesPage>(view);
                   // Editing only opens the dialog; its save sends the same request as a deletion,
                   // but from another view.
                   page->edit(page->store()->state()->settings.custom_rules.first());
                   Tasks::spawn(t.dialog<RuleEditDialog>()->save(false));
                 }}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

}  // namespace
