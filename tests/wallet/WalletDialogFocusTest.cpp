// The wallet's dialogs in the main window: the field the keyboard meets as a
// dialog opens with a value, and the field a failed check names.
#include "WalletFixture.h"

#include "harness/ActiveWindow.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "wallet/DepositDialog.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/TransferDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace wallet_test {
namespace {

class WalletDialogFocus : public WalletTest {
 protected:
  void SetUp() override {
    WalletTest::SetUp();
    root_ = std::make_unique<RootView>(*model);
    ASSERT_TRUE(showActive(*root_, {760, 579}));
  }
  void TearDown() override {
    root_.reset();
    WalletTest::TearDown();
  }

  // The dialog the window shows now.
  template <class Dialog>
  Dialog* shown() {
    settle();
    return qobject_cast<Dialog*>(root_->dialogHost()->dialogView());
  }

  std::unique_ptr<RootView> root_;
};

// The transfer opens with the whole commission in its field, selected: a
// typed amount replaces it ("1", not "12.341"), and Return moves that much.
TEST_F(WalletDialogFocus, TypingIntoTheTransferAmountReplacesTheCommissionItOpenedWith) {
  routes.json("POST /v1/invite/transfer", "{}");
  TransferDialog::open(*model, 1234, {});
  auto* dialog = shown<TransferDialog>();
  ASSERT_NE(dialog, nullptr);
  QLineEdit* field = dialog->amountField()->lineEdit();
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->selectedText(), u("12.34"));
  QTest::keyClicks(field, u("1"));
  EXPECT_EQ(dialog->amountField()->text(), u("1"));
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  ASSERT_EQ(count(QStringLiteral("POST /v1/invite/transfer")), 1);
  EXPECT_EQ(lastBody(QStringLiteral("/v1/invite/transfer")).value("amount").toInteger(), 100);
}

// A failed check gives the focus to the field it names, its text selected,
// wherever the focus was (here the button that ran the check): the
// correction is typed straight over what failed.
TEST_F(WalletDialogFocus, AFailedCheckPutsTheFocusOnTheFieldItNames) {
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<FieldBox*(QWidget*)> field;
    std::function<QAbstractButton*(QWidget*)> submit;
    const char* typed;
  };
  AppModel* m = model.get();
  const Case cases[] = {
      {"transfer over the commission", [m] { TransferDialog::open(*m, 1234, {}); },
       [](QWidget* d) { return static_cast<TransferDialog*>(d)->amountField(); },
       [](QWidget* d) { return static_cast<TransferDialog*>(d)->buttons()->confirmButton(); },
       "99"},
      {"deposit without an amount", [m] { DepositDialog::open(*m, 0); },
       [](QWidget* d) { return static_cast<DepositDialog*>(d)->amountField(); },
       [](QWidget* d) { return static_cast<DepositDialog*>(d)->buttons()->confirmButton(); },
       "abc"},
      {"gift card without a code", [m] { GiftCardDialog::open(*m); },
       [](QWidget* d) { return static_cast<GiftCardDialog*>(d)->codeField(); },
       [](QWidget* d) { return static_cast<GiftCardDialog*>(d)->checkButton(); }, " \t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    QWidget* dialog = shown<QWidget>();
    ASSERT_NE(dialog, nullptr);
    FieldBox* field = c.field(dialog);
    field->setText(u(c.typed));
    QAbstractButton* submit = c.submit(dialog);
    submit->setFocus(Qt::TabFocusReason);
    submit->click();
    settle();
    EXPECT_TRUE(model->dialog());
    EXPECT_EQ(QApplication::focusWidget(), field->lineEdit());
    EXPECT_EQ(field->lineEdit()->selectedText(), u(c.typed));
    model->dismissDialog();
    settle();
  }
  EXPECT_EQ(count(QStringLiteral("POST /v1/invite/transfer")), 0);
  EXPECT_EQ(count(QStringLiteral("POST /v1/gift/check")), 0);
}

}  // namespace
}  // namespace wallet_test
