/*
 * Takes a top-up amount, from a preset chip or typed in, and turns it into a deposit order that
 * leads to the cashier page. amount_ holds the text that counts: both ways of entry write it, the
 * chips are marked from it and pay() parses it. Presets are in whole yuan, while the balance, the
 * comparison and the request are in cents. While a request runs, working_ keeps a second one from
 * starting.
 */
#include "wallet/DepositDialog.h"

#include "base/Format.h"
#include "base/L.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/FieldFocus.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/text/TextParts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Whole yuan, so each use as money multiplies by 100: 30 becomes 3000 cents.
const QList<qint64>& DepositDialog::presets() {
  static const QList<qint64> yuan = {10, 30, 50, 100, 200, 500};
  return yuan;
}

DepositDialog::DepositDialog(AppModel& m, qint64 balance, QWidget* parent)
    : QWidget(parent), m_(m), id_(openDialogId(m)), balance_(balance) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(new ShopDialogTitle(L::translate("充值余额")));
  layout->addWidget(new ShopDialogBody(L::format("当前余额 %s", Format::money(balance_)), 18));

  auto* grid = new QWidget;
  auto* cells = new QGridLayout(grid);
  cells->setContentsMargins(0, 4, 0, 12);
  cells->setHorizontalSpacing(8);
  cells->setVerticalSpacing(8);
  for (int i = 0; i < presets().size(); ++i) {
    const qint64 yuan = presets()[i];
    auto* chip = new StyledButton(Format::money(yuan * 100), ShopSecondaryStyle{40}, [this, yuan] { choosePreset(yuan); });
    chip->setMinimumWidth(10);
    // One choice of a group to a reader, checked while its amount is the one
    // in the field.
    chip->setCheckable(true);
    chips_.append(chip);
    // Three to a row: index 4, the 200 yuan chip, lands in row 1, column 1.
    cells->addWidget(chip, i / 3, i % 3);
  }
  for (int column = 0; column < 3; ++column) cells->setColumnStretch(column, 1);
  layout->addWidget(grid);

  layout->addWidget(new ShopFieldLabel(L::translate("其他金额")));
  field_ = new PlainField(L::translate("输入充值金额"), QString());
  field_->setLabel(L::translate("其他金额"));
  // Typing updates the amount and the chips but leaves an earlier error message standing; choosing
  // a preset clears it.
  connect(field_, &FieldBox::textChanged, this, [this](const QString& text) {
    amount_ = text;
    refreshChips();
  });
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(pay()); });
  layout->addWidget(field_);
  layout->addSpacing(12);
  layout->addWidget(new ShopDialogBody(
      L::translate("充值金额进入账户余额，可抵扣套餐订单；服务商如有充值赠送，会在下一步显示到账金额。"), 18));
  errorLine_ = new ErrorLine(0, 12);
  layout->addWidget(errorLine_);
  buttons_ = new ShopDialogButtons(m_, L::translate("去支付"), false, [this] { Tasks::spawn(pay()); });
  layout->addWidget(buttons_);
  refreshChips();
}

// The factory captures a model pointer and the balance by value, so it does not depend on this
// call's parameters.
void DepositDialog::open(AppModel& m, qint64 balance) {
  AppModel* model = &m;
  m.showDialog([model, balance] { return new DepositDialog(*model, balance); }, 440, false);
}

// Compares amounts, not texts: any entry that parses to 3000 cents selects the 30 yuan chip. Text
// that does not parse selects none, and an index outside the presets is never selected.
bool DepositDialog::chipSelected(int index) const {
  const std::optional<qint64> cents = Format::parseCents(amount_);
  return cents && index >= 0 && index < presets().size() && *cents == presets()[index] * 100;
}

void DepositDialog::choosePreset(qint64 yuan) {
  field_->setText(QString::number(yuan));
  // Set here as well as in the textChanged handler, so the amount is right even when the field
  // already held this text and reports no change.
  amount_ = QString::number(yuan);
  setError(std::nullopt);
  refreshChips();
}

void DepositDialog::refreshChips() {
  for (int i = 0; i < chips_.size(); ++i) {
    // A click on a chosen chip would have unchecked it.
    chips_[i]->setChecked(chipSelected(i));
    if (chipSelected(i)) {
      chips_[i]->setLook(PrimaryButtonStyle{true});
    } else {
      chips_[i]->setLook(ShopSecondaryStyle{40});
    }
  }
}

QCoro::Task<> DepositDialog::pay() {
  // Return in the field and the confirm button both spawn pay(), so the check stands here, where
  // it stops either from creating a second order.
  if (working_) co_return;
  const std::optional<qint64> cents = Format::parseCents(amount_);
  // An amount that does not parse sends no request: the message is shown, the field is marked as
  // failed and the text stays for correction.
  if (!cents) {
    setError(L::translate("请输入大于 0 的金额，最多保留两位小数。"));
    FieldFocus::failed(field_);
    co_return;
  }
  // The error line keeps an earlier message while the request runs.
  setWorking(true);
  // Not tied to the dialog: a success after a dismissal still leads to the
  // cashier, and leaves no dialog over it, whichever was opened since. Every
  // kind of failure alike, "auth" included; the amount stays in the field.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .clearSlotOnSuccess = true};
  const DialogCall::Reply<DepositDialog, OrderResult> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.deposit(*cents), kRules);
  // The cashier is opened through the model before the dialog is checked, since this step must
  // also work once the dialog is gone. It needs a trade number and a cashier page factory; without
  // either nothing is pushed.
  AppModel* model = reply.model();
  if (model && reply.value && reply.value->trade_no && model->features.cashierPage) {
    model->push(model->features.cashierPage(*reply.value->trade_no, false, -1));
  }
  // Below this point members are used, so a dismissed dialog stops here. One that is still there
  // shows a failure and can be used again.
  if (!reply.view()) co_return;
  if (reply.error) setError(reply.error);
  setWorking(false);
}

void DepositDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLine_->set(error);
}

// Flag, busy state and button text change together, so pay() has to call this with false on each
// path that leaves the dialog open after the request.
void DepositDialog::setWorking(bool working) {
  working_ = working;
  buttons_->setBusy(working);
  buttons_->confirmButton()->setText(working ? L::translate("正在创建订单…") : L::translate("去支付"));
}
