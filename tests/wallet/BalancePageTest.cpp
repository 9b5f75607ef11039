/*
 * Runs the balance page and the top-up dialog against scripted server answers and checks what they
 * show, send and hand on. A route has to be scripted before the step that requests it, and
 * settle() has to run before the effect of an answer is read. Page and dialog share the model,
 * which holds the open dialog, the page stack and the phase; orders handed to the cashier are
 * collected in shop.cashiers.
 */
#include "WalletFixture.h"

#include "base/Format.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "wallet/BalancePage.h"
#include "wallet/DepositDialog.h"

namespace wallet_test {
namespace {

class BalanceTest : public WalletTest {
 protected:
  // Building the page starts its requests and settle() lets them finish, so the routes have to be
  // scripted before this call.
  std::unique_ptr<BalancePage> openPage() {
    auto page = std::make_unique<BalancePage>(*model);
    settle();
    return page;
  }
  // The test does not own the dialog: building a second one deletes the view of the first, so an
  // earlier reference must not be used after a later call.
  DepositDialog& openDeposit() {
    DepositDialog::open(*model, 1200);
    EXPECT_EQ(model->dialogWidth(), 440);
    return *buildDialog<DepositDialog>();
  }
};

TEST_F(BalanceTest, TopUpIsOfferedOnlyWhenTheProviderSaysSo) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", "null");
  auto page = openPage();
  ASSERT_TRUE(page->parts().store);
  EXPECT_FALSE(page->parts().deposit);
  EXPECT_FALSE(page->parts().transfer);  // no invitation record: no commission card

  routes.json("GET /v1/info", R"({"deposit":true})");
  run(model->start());
  // The offer depends on the info answer that start() has just read, so a new page is built to
  // show it.
  page = openPage();
  ASSERT_TRUE(page->parts().deposit);
  page->parts().deposit->click();
  EXPECT_EQ(model->dialogWidth(), 440);
  page->parts().store->click();
  EXPECT_EQ(model->page(), Page::store);
}

TEST_F(BalanceTest, TheInvitationLoadFailsSilentlyEvenWhenTheSignInExpired) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.error("GET /v1/invite", u("登录已过期"), QStringLiteral("auth"));
  auto page = openPage();
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_FALSE(page->invite());
  EXPECT_FALSE(model->toast());

  // The cached route still answers null, so the transfer button below has to come from the fresh
  // answer.
  routes.json("GET /v1/invite", R"({"available":500})");
  page = openPage();
  ASSERT_TRUE(page->parts().transfer);
  page->parts().transfer->click();
  EXPECT_EQ(model->stack().size(), 1);  // the invitation page
}

TEST_F(BalanceTest, WithoutAnAccountTheFailureCardRetries) {
  // The account has to fail before start() runs: the model then comes up signed in but without an
  // account, the state in which the page offers a retry.
  routes.error("GET /v1/account", u("服务暂不可用"), QString());
  model->showAuth();
  routes.json("GET /v1/hello", R"({"logged_in":true})");
  run(model->start());
  ASSERT_FALSE(model->account());
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", "null");
  auto page = openPage();
  ASSERT_TRUE(page->parts().retry);
  routes.json("GET /v1/account", R"({"balance":1200})");
  page->parts().retry->click();
  settle();
  EXPECT_TRUE(page->parts().store);
}

TEST_F(BalanceTest, PresetChipsFollowTheTypedAmount) {
  DepositDialog& d = openDeposit();
  d.chips()[2]->click();  // ¥50.00
  EXPECT_EQ(d.amountField()->text(), u("50"));
  EXPECT_TRUE(d.chipSelected(2));
  // All are read as 50, with either yen sign and with blanks around. The sign is a literal of its
  // own because its hex escape would otherwise take in the digits of 50.
  for (const char* text : {"50.00", "50.0", "\xC2\xA5" "50", "\xEF\xBF\xA5" "50", " 50\t"}) {
    d.amountField()->setText(u(text));
    EXPECT_TRUE(d.chipSelected(2)) << text;
  }
  // 50.001 is refused for its third decimal, not rounded to the 50 of chip 2; a comma, a bare
  // point and a blank after the sign are refused too.
  for (const char* text : {"50.001", "5,000", ".5", "5.", "\xC2\xA5 50"}) {
    d.amountField()->setText(u(text));
    for (int i = 0; i < d.chips().size(); ++i) EXPECT_FALSE(d.chipSelected(i)) << text;
    d.buttons()->confirmButton()->click();
    // Gives a wrongly sent request the time to arrive, so that the count of zero after the loop
    // proves something.
    settle();
    EXPECT_EQ(d.error(), u("请输入大于 0 的金额，最多保留两位小数。")) << text;
  }
  EXPECT_EQ(count(QStringLiteral("POST /v1/shop/deposit")), 0);
}

// The amounts are no control's: while a reader listens each is a stop of
// its own, read with its label.
TEST_F(BalanceTest, TheBalanceAndTheCommissionAreStopsForAReader) {
  Accessibility::install();
  // Has to live as long as the page is examined, because the amounts are stops while a reader
  // listens.
  AccessEvents reader;
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", R"({"available":345})");
  auto page = openPage();
  ASSERT_TRUE(model->account());
  const QString balance = Format::money(model->account()->balance.value_or(0));
  QStringList stops;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    // A note that Tab cannot reach is no stop. The mask also accepts policies that combine Tab
    // with clicks.
    if (Accessibility::isNote(widget) && (widget->focusPolicy() & Qt::TabFocus))
      stops << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  }
  ASSERT_EQ(stops.size(), 2) << stops.join(u'|').toStdString();
  EXPECT_TRUE(stops[0].startsWith(u("可用余额"))) << stops[0].toStdString();
  EXPECT_TRUE(stops[0].contains(balance)) << stops[0].toStdString();
  EXPECT_TRUE(stops[1].startsWith(u("可用佣金"))) << stops[1].toStdString();
  EXPECT_TRUE(stops[1].contains(Format::money(345))) << stops[1].toStdString();
}

// The preset amounts are one group of choices to a reader: radio buttons,
// the one whose amount is in the field checked.
TEST_F(BalanceTest, PresetChipsAreRadioButtonsCheckedByTheAmount) {
  Accessibility::install();
  DepositDialog& d = openDeposit();
  const auto checked = [&d] {
    // Collects the indices of all checked chips, so that two checked at once would show as well as
    // none.
    QList<int> on;
    for (int i = 0; i < d.chips().size(); ++i) {
      QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(d.chips()[i]);
      EXPECT_EQ(chip->role(), QAccessible::RadioButton) << i;
      EXPECT_TRUE(chip->state().checkable) << i;
      if (chip->state().checked) on << i;
    }
    return on;
  };
  EXPECT_EQ(checked(), QList<int>{});
  d.chips()[2]->click();
  EXPECT_EQ(checked(), QList<int>{2});
  d.chips()[2]->click();  // chosen again, it stays chosen
  EXPECT_EQ(checked(), QList<int>{2});
  d.amountField()->setText(u("100"));
  EXPECT_EQ(checked(), QList<int>{3});
  d.amountField()->setText(u("12"));
  EXPECT_EQ(checked(), QList<int>{});
}

TEST_F(BalanceTest, ATopUpIsPaidThroughTheCashier) {
  routes.json("POST /v1/shop/deposit", R"({"trade_no":"T-42"})");
  DepositDialog& d = openDeposit();
  d.amountField()->setText(u("1000000"));
  d.buttons()->confirmButton()->click();
  // Clicked again before settle(), while the first request is still waiting: the count below stays
  // at one order.
  d.buttons()->confirmButton()->click();
  EXPECT_EQ(d.buttons()->confirmButton()->text(), u("正在创建订单…"));
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/shop/deposit")), 1);
  // The amount is sent in hundredths: 1000000 typed becomes 100000000.
  EXPECT_EQ(lastBody(QStringLiteral("/v1/shop/deposit")).value("amount").toInteger(), 100000000);
  EXPECT_FALSE(model->dialog());
  ASSERT_EQ(shop.cashiers.size(), 1);
  EXPECT_EQ(shop.cashiers[0].tradeNo, u("T-42"));
  EXPECT_FALSE(shop.cashiers[0].autoPay);
  EXPECT_EQ(shop.cashiers[0].method, -1);
  EXPECT_EQ(model->stack().size(), 1);
  EXPECT_FALSE(model->toast());

  routes.json("POST /v1/shop/deposit", "{}");
  DepositDialog& again = openDeposit();
  again.chips()[0]->click();
  again.buttons()->confirmButton()->click();
  settle();
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(shop.cashiers.size(), 1);  // no order number: nothing to pay

  // Even an error of the auth kind stays in this dialog's error line: the typed amount is kept and
  // the phase remains main.
  routes.error("POST /v1/shop/deposit", u("充值金额至少为 ¥1.00"), QStringLiteral("auth"));
  DepositDialog& failing = openDeposit();
  failing.amountField()->setText(u("0.5"));
  failing.buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(failing.error(), u("充值金额至少为 ¥1.00"));
  EXPECT_EQ(failing.amountField()->text(), u("0.5"));
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

// The user dismisses a top-up that waits for its answer and opens a second
// one; then the first answer comes. Its cashier is not left under the second
// dialog, ready to make a second order: the slot is cleared first.
TEST_F(BalanceTest, ATopUpAnsweredAfterASecondDialogOpenedLeavesNoDialogOverTheCashier) {
  ScriptedReply held = ScriptedReply::json(R"({"trade_no":"T-42"})");
  held.hold = true;
  routes.set("POST /v1/shop/deposit", held);
  DepositDialog& first = openDeposit();
  first.chips()[0]->click();
  first.buttons()->confirmButton()->click();
  // The request has to be waiting before the dialog is dismissed. The macro is needed because a
  // fatal failure inside the helper would end just the helper, not this test.
  ASSERT_NO_FATAL_FAILURE(awaitHeld());
  model->dismissDialog();
  openDeposit();  // the first dialog's view goes, as the window deletes it
  ASSERT_TRUE(model->dialog());
  core_.releaseHeld();
  settle();
  EXPECT_FALSE(model->dialog()) << "no dialog over the cashier";
  ASSERT_EQ(shop.cashiers.size(), 1) << "the order is still handed to the cashier";
  EXPECT_EQ(shop.cashiers[0].tradeNo, u("T-42"));
  EXPECT_EQ(model->stack().size(), 1);
}

}  // namespace
}  // namespace wallet_test
