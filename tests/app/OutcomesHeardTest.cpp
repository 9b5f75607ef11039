// What a dialog says of a try is heard, whichever dialog it is: its error
// line, its result and its preview reach a reader once each, as a
// notification that carries the text shown, without the dialog asking for
// it. The same failure after a new try is heard again.

#include "ProgramFixture.h"

#include "account/ChangePasswordDialog.h"
#include "base/L.h"
#include "core/UpdateModels.h"
#include "model/AdvancedStore.h"
#include "network/ChainEditDialog.h"
#include "network/RuleEditDialog.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "shell/UpdateDialog.h"
#include "support/NewTicketDialog.h"
#include "support/TicketChat.h"
#include "ui/access/AccessEvents.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "wallet/DepositDialog.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/TransferDialog.h"
#include "wallet/WithdrawDialog.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QRegularExpression>

#include <functional>
#include <ostream>
#include <memory>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// One thing the user does in the dialog, and what a reader then hears (a
// part of it), once.
struct Try {
  // A later try may only press, with no typing, because it acts on the same dialog with the texts
  // the earlier try left in its fields.
  std::function<void(QWidget* view)> act;
  // Left empty, no particular text is looked for: the test then asks only for exactly one
  // notification with a name that is not empty.
  QString heard;
};

// One row of the table. Its parts run in the order they are declared: the answers before the
// program launches, the opening once, then the tries one after another on the dialog that opened.
struct Case {
  const char* name;
  // Empty for rows that set no route of their own; the test checks for that first, since calling
  // an empty std::function throws.
  std::function<void(Routes& routes)> answers;
  std::function<void(AppModel& m)> open;
  std::vector<Try> tries;
};

// The visible text fields of the dialog, in order, given these texts.
void fill(QWidget* view, const QStringList& texts) {
  QList<FieldBox*> fields;
  // Hidden fields are left out, so a text's position counts visible fields only. Fields beyond the
  // last text keep what they hold.
  for (FieldBox* field : view->findChildren<FieldBox*>())
    if (field->isVisible()) fields << field;
  // A fatal assertion returns from this helper only. The caller still goes on to press its button,
  // with the failure already recorded.
  ASSERT_GE(fields.size(), texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) fields[i]->setText(texts[i]);
}

void write(QWidget* view, const QString& text) {
  const QList<TextEditorBox*> editors = view->findChildren<TextEditorBox*>();
  ASSERT_FALSE(editors.isEmpty());
  editors.first()->setText(text);
}

// Clicks the visible button with this label (a key of the interface's text).
void press(QWidget* view, const char* key) {
  // The button shows the translated label, so the key goes through the same lookup before the two
  // are compared.
  const QString label = L::translate(QString::fromUtf8(key));
  for (StyledButton* button : view->findChildren<StyledButton*>()) {
    if (button->isVisible() && button->text() == label) {
      // The search ends with the first match: a label shown twice is clicked once, and no button
      // is touched after a click that may have changed the dialog.
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << label.toStdString();
}

// The texts are copied into the step, which runs long after this call has returned. The label
// stays a bare pointer, so it must be a string literal or live as long as the table.
std::function<void(QWidget*)> filled(QStringList texts, const char* button) {
  return [texts, button](QWidget* view) {
    fill(view, texts);
    press(view, button);
  };
}

std::function<void(QWidget*)> pressing(const char* button) {
  return [button](QWidget* view) { press(view, button); };
}

// The name in here is the text the preview try listens for, so the two must be changed together.
const QByteArray kPreview =
    R"({"supported":true,"name":"新春礼品卡","type_name":"余额卡","can_redeem":true,)"
    R"("rewards":{"balance":1000}})";
const QByteArray kRedeemed = R"({"name":"新春礼品卡","rewards":{"balance":1000}})";
// The id is the 7 that the chat is opened with in the row of the refused reply.
const QByteArray kTicket =
    R"({"id":7,"subject":"断线","level":1,"replied":true,"messages":[)"
    R"({"message":"问题","is_me":true,"created_at":1700000000},{"message":"客服的回答"}]})";

// A plain function rather than a lambda: a coroutine copies its parameters into its frame, so the
// pointer is still there after a suspension, while a lambda's captures go when the lambda does.
QCoro::Task<> cancelling(AppModel* m) {
  co_await m->core.cancelOrder(QStringLiteral("T1"));
}

// Rows with the same text twice cover a line that does not change on screen between two tries. In
// the first row the new passwords are new-secret1 and new-secret2; the second try presses again
// with both still typed and expects the same sentence once more.
std::vector<Case> cases() {
  return {
      {"new passwords that differ, twice",
       {},
       [](AppModel& m) { ChangePasswordDialog::open(m); },
       {{filled({u"old-secret"_s, u"new-secret1"_s, u"new-secret2"_s}, "修改密码"),
         u"两次输入的新密码不一致"_s},
        {pressing("修改密码"), u"两次输入的新密码不一致"_s}}},
      {"a wrong current password",
       [](Routes& r) { r.error(u"POST /v1/password/change"_s, u"原密码错误"_s, u"invalid"_s); },
       [](AppModel& m) { ChangePasswordDialog::open(m); },
       {{filled({u"old-secret"_s, u"new-secret1"_s, u"new-secret1"_s}, "修改密码"),
         u"原密码错误"_s},
        {pressing("修改密码"), u"原密码错误"_s}}},
      {"a transfer below the minimum, twice",
       [](Routes& r) {
         r.error(u"POST /v1/invite/transfer"_s, u"单次转入金额至少为 ¥10.00。"_s, u"invalid"_s);
       },
       [](AppModel& m) { TransferDialog::open(m, 1234, {}); },
       {{filled({u"1"_s}, "确认转入"), u"单次转入金额至少为 ¥10.00。"_s},
        {pressing("确认转入"), u"单次转入金额至少为 ¥10.00。"_s}}},
      {"a withdrawal without a payout account",
       [](Routes& r) { r.error(u"POST /v1/invite/withdraw"_s, u"请填写提现账号"_s, u"invalid"_s); },
       [](AppModel& m) { WithdrawDialog::open(m, {u"支付宝"_s}, {}); },
       {{pressing("提交申请"), u"请填写提现账号"_s}}},
      {"a deposit of nothing",
       {},
       [](AppModel& m) { DepositDialog::open(m, 500); },
       {{filled({u"0"_s}, "去支付"), L::translate("请输入大于 0 的金额，最多保留两位小数。")}}},
      {"a gift card without a code, twice",
       {},
       [](AppModel& m) { GiftCardDialog::open(m); },
       {{pressing("查看兑换权益"), L::translate("请输入兑换码")},
        {pressing("查看兑换权益"), L::translate("请输入兑换码")}}},
      {"an unknown gift card",
       [](Routes& r) {
         r.error(u"POST /v1/gift/check"_s, u"礼品卡不存在或已失效"_s, u"invalid"_s);
       },
       [](AppModel& m) { GiftCardDialog::open(m); },
       {{filled({u"NOPE"_s}, "查看兑换权益"), u"礼品卡不存在或已失效"_s}}},
      {"a gift card's preview, then its redemption",
       [](Routes& r) {
         // Both answers are in place from the start: the first try types the code and uses the
         // check, the second redeems without typing it again.
         r.json(u"POST /v1/gift/check"_s, kPreview);
         r.json(u"POST /v1/gift/redeem"_s, kRedeemed);
       },
       [](AppModel& m) { GiftCardDialog::open(m); },
       {{filled({u"GIFT-2026"_s}, "查看兑换权益"), u"新春礼品卡"_s},
        {pressing("确认兑换"), L::translate("兑换成功")}}},
      {"a rule without its content",
       {},
       [](AppModel& m) {
         RuleEditDialog::open(m, std::make_shared<AdvancedStore>(), AdvancedSettings{},
                              std::nullopt);
       },
       {{pressing("保存"), L::translate("规则内容不能为空")},
        {pressing("保存"), L::translate("规则内容不能为空")}}},
      {"an exit rule without its address",
       {},
       [](AppModel& m) {
         ChainEditDialog::open(m, std::make_shared<AdvancedStore>(), AdvancedState{}, std::nullopt);
       },
       {{pressing("保存设置"), QString()}, {pressing("保存设置"), QString()}}},
      {"a new ticket refused",
       [](Routes& r) { r.error(u"POST /v1/tickets/create"_s, u"工单提交太频繁"_s, u"invalid"_s); },
       [](AppModel& m) {
         m.showDialog([&m]() -> QWidget* { return new NewTicketDialog(m, {}); }, 480, false);
       },
       {{[](QWidget* view) {
           // Only the subject is a FieldBox. The message is a TextEditorBox, which fill does not
           // see, so it is written separately.
           fill(view, {u"断线"_s});
           write(view, u"连不上"_s);
           press(view, "提交");
         },
         u"工单提交太频繁"_s},
        {pressing("提交"), u"工单提交太频繁"_s}}},
      {"a reply refused",
       [](Routes& r) {
         // Reading the ticket succeeds, so that the reply is the request that is refused.
         r.json(u"POST /v1/tickets/get"_s, kTicket);
         r.error(u"POST /v1/tickets/reply"_s, u"回复失败"_s, u"invalid"_s);
       },
       [](AppModel& m) {
         m.showDialog([&m]() -> QWidget* { return new TicketChat(m, 7, {}); }, 600, false);
       },
       {{[](QWidget* view) {
           write(view, u"还是断线"_s);
           press(view, "发送");
         },
         u"回复失败"_s},
        {pressing("发送"), u"回复失败"_s}}},
      {"an update that fails to download",
       [](Routes& r) { r.error(u"POST /v1/update/download"_s, u"下载失败"_s, u"network"_s); },
       [](AppModel& m) {
         UpdateInfo info;
         info.available = true;
         info.version_name = u"2.0"_s;
         m.showDialog(UpdateDialog::factory(m, info), 420, false);
       },
       {{pressing("立即更新"), u"下载失败"_s}}},
      {"a confirmation whose action fails",
       [](Routes& r) { r.error(u"POST /v1/orders/cancel"_s, u"订单已支付"_s, u"invalid"_s); },
       [](AppModel& m) {
         // The action runs on each press, after this function has returned, so it holds a pointer
         // by value and not the local name.
         AppModel* model = &m;
         ShopConfirmDialog::open(m, u"取消订单"_s, u"确定取消这个订单吗？"_s, u"确定"_s,
                                 [model] { return cancelling(model); });
       },
       {{pressing("确定"), u"订单已支付"_s}, {pressing("确定"), u"订单已支付"_s}}},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the bytes of the row.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class OutcomesHeard : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  QWidget* view() { return program_->delegate().rootView()->dialogHost()->dialogView(); }

  // Settling may post events, and handling those may start new work, which the second round
  // finishes. A notification that came later than this would be missed, or counted against the
  // next try.
  void pass() {
    settle();
    QCoreApplication::processEvents();
    settle();
    QCoreApplication::processEvents();
  }
};

TEST_P(OutcomesHeard, EachOutcomeOnceAsANotificationWithItsText) {
  const Case& c = GetParam();
  if (c.answers) c.answers(routes);
  QWidget* window = launchShown();
  ASSERT_NE(window, nullptr);
  c.open(program_->model());
  pass();
  ASSERT_NE(view(), nullptr);
  // Made once the dialog is up and cleared before each try, so that neither the opening nor an
  // earlier try is counted.
  AccessEvents events;
  int n = 0;
  for (const Try& attempt : c.tries) {
    SCOPED_TRACE(++n);
    events.clear();
    attempt.act(view());
    pass();
    const QList<AccessEvents::Event> shown = events.of(QAccessible::ObjectShow);
    // Show events of every role are counted, so a second one of another kind fails too. The
    // assertion is fatal because the lines below read the first element.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].role, QAccessible::Notification);
    EXPECT_FALSE(shown[0].name.isEmpty());
    if (!attempt.heard.isEmpty())
      EXPECT_TRUE(shown[0].name.contains(attempt.heard)) << shown[0].name.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, OutcomesHeard, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may hold only letters, digits and underscores, so each run
                           // of other characters becomes one underscore: "a rule without its
                           // content" gives a_rule_without_its_content. Two rows that differ only
                           // in punctuation would collide.
                           QString name = QString::fromUtf8(info.param.name);
                           name.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s);
                           return name.toStdString();
                         });

}  // namespace
