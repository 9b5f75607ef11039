/*
 * Builds the withdrawal form and sends what it holds. The select and the text field copy each
 * change into method_ and account_, and submit() reads those two members, not the widgets. Return
 * in the account field starts submit() as a task.
 */
#include "wallet/WithdrawDialog.h"

#include "base/L.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/controls/FieldBox.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/TextParts.h"

#include "wallet/WalletParts.h"

#include <QLineEdit>
#include <QVBoxLayout>

// method_ reads methods_ after the move, so methods_ must stay declared before it in the class.
WithdrawDialog::WithdrawDialog(AppModel& m, QStringList methods, std::function<void()> done, QWidget* parent)
    : CommissionDialog(m, std::move(done), parent),
      methods_(std::move(methods)),
      // The first method is chosen from the start; none when there are none.
      method_(methods_.isEmpty() ? QString() : methods_.first()) {
  fields()->addWidget(new ShopDialogTitle(L::translate("申请提现")));
  fields()->addWidget(new ShopDialogBody(L::translate("提交后由服务商人工处理，可在工单中查看进度。"), 18));
  fields()->addWidget(new ShopFieldLabel(L::translate("提现方式")));
  LookSelect::Options options;
  for (const QString& method : methods_) options.append({method, method});
  select_ = new LookSelect(options, method_, [this](const QString& value) { method_ = value; });
  select_->setFixedHeight(40);
  select_->setAccessibleName(L::translate("提现方式"));
  fields()->addWidget(select_);
  fields()->addSpacing(14);
  fields()->addWidget(new ShopFieldLabel(L::translate("收款账号")));
  field_ = new PlainField(L::translate("收款账号"), QString());
  field_->setLabel(L::translate("收款账号"));
  connect(field_, &FieldBox::textChanged, this, [this](const QString& text) { account_ = text; });
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(submit()); });
  fields()->addWidget(field_);
  finishLayout(L::translate("提交申请"));
}

void WithdrawDialog::open(AppModel& m, QStringList methods, std::function<void()> done) {
  AppModel* model = &m;
  // The factory holds copies of the list and the callback, because it can run after open() has
  // returned.
  m.showDialog([model, methods, done] { return new WithdrawDialog(*model, methods, done); }, 420, false);
}

QCoro::Task<> WithdrawDialog::submit() {
  // Tested before the first suspension, so a second Return during a running request ends here.
  if (busy()) co_return;
  // Nothing is trimmed or tested here: the core judges the request.
  co_await send(m_.core.withdraw(method_, account_), L::translate("提现申请已提交"), false);
}
