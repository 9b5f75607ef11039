/*
 * Asks for an amount, starting with all the commission available, and sends it as cents. Each edit
 * is copied into amount_, and submit() checks that text against available_ before anything is
 * sent.
 */
#include "wallet/TransferDialog.h"

#include "base/Format.h"
#include "base/L.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/FieldFocus.h"
#include "ui/text/TextParts.h"
#include "wallet/TransferAmount.h"

#include "wallet/WalletParts.h"

#include <QLineEdit>
#include <QVBoxLayout>

TransferDialog::TransferDialog(AppModel& m, qint64 available, std::function<void()> done, QWidget* parent)
    : CommissionDialog(m, std::move(done), parent),
      available_(available),
      // The whole commission to start with.
      amount_(Format::fixed(static_cast<double>(available) / 100.0, 2)) {
  fields()->addWidget(new ShopDialogTitle(L::translate("转入余额")));
  fields()->addWidget(
      new ShopDialogBody(L::format("可用佣金 %s，转入后可用于购买套餐。", Format::money(available_)), 18));
  fields()->addWidget(new ShopFieldLabel(L::translate("转入金额（元）")));
  // The field is given the starting text before textChanged is connected; from then on amount_
  // follows the field.
  field_ = new PlainField(QString(), amount_);
  field_->setLabel(L::translate("转入金额（元）"));
  connect(field_, &FieldBox::textChanged, this, [this](const QString& text) { amount_ = text; });
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(submit()); });
  fields()->addWidget(field_);
  finishLayout(L::translate("确认转入"));
}

void TransferDialog::open(AppModel& m, qint64 available, std::function<void()> done) {
  AppModel* model = &m;
  // Everything is captured by value, so the builder does not lean on this call's parameters.
  m.showDialog([model, available, done] { return new TransferDialog(*model, available, done); }, 420, false);
}

QCoro::Task<> TransferDialog::submit() {
  // Return in the field also leads here, so a second press during a transfer must end at once.
  if (busy()) co_return;
  const TransferAmount::Check check = TransferAmount::check(amount_, available_);
  // A refused amount, such as the "0.00" of an empty commission, stays in the field with its
  // message and sends nothing.
  if (!check.cents) {
    setError(check.error);
    FieldFocus::failed(field_);
    co_return;
  }
  co_await send(m_.core.transfer(*check.cents), L::translate("佣金已转入余额"), true);
}
