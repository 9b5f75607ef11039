#include "wallet/WithdrawDialog.h"

#include "base/L.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/DialogParts.h"
#include "ui/FieldBox.h"
#include "ui/LookSelect.h"
#include "ui/TextParts.h"
#include "wallet/ErrorLine.h"
#include "wallet/WalletParts.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

WithdrawDialog::WithdrawDialog(AppModel& m, QStringList methods, std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      m_(m),
      id_(openDialogId(m)),
      methods_(std::move(methods)),
      done_(std::move(done)),
      // The first method is chosen from the start; none when there are none.
      method_(methods_.isEmpty() ? QString() : methods_.first()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(new ShopDialogTitle(L::translate("申请提现")));
  layout->addWidget(new ShopDialogBody(L::translate("提交后由服务商人工处理，可在工单中查看进度。"), 18));
  layout->addWidget(new ShopFieldLabel(L::translate("提现方式")));
  LookSelect::Options options;
  for (const QString& method : methods_) options.append({method, method});
  select_ = new LookSelect(options, method_, [this](const QString& value) {
    method_ = value;
    select_->setSelection(value);
  });
  select_->setFixedHeight(40);
  layout->addWidget(select_);
  layout->addSpacing(14);
  layout->addWidget(new ShopFieldLabel(L::translate("收款账号")));
  field_ = new PlainField(L::translate("收款账号"), QString());
  connect(field_, &FieldBox::textChanged, this, [this](const QString& text) { account_ = text; });
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(submit()); });
  layout->addWidget(field_);
  errorLine_ = new ErrorLine(8, 0);
  layout->addWidget(errorLine_);
  buttons_ = new ShopDialogButtons(m_, L::translate("提交申请"), false, [this] { Tasks::spawn(submit()); });
  layout->addWidget(WalletParts::padded(buttons_, 18, 0));
}

void WithdrawDialog::open(AppModel& m, QStringList methods, std::function<void()> done) {
  AppModel* model = &m;
  m.showDialog([model, methods, done] { return new WithdrawDialog(*model, methods, done); }, 420, false);
}

QCoro::Task<> WithdrawDialog::submit() {
  if (busy_) co_return;
  setBusy(true);
  QPointer<WithdrawDialog> self(this);
  QPointer<AppModel> model(&m_);
  const QUuid id = id_;
  const quint64 generation = m_.signInGeneration();
  const std::function<void()> done = done_;
  std::exception_ptr failure;
  try {
    co_await m_.core.withdraw(method_, account_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (model && model->signInGeneration() == generation) {
      closeOwnDialog(*model, id);
      model->show(L::translate("提现申请已提交"));
      if (done) done();
    }
    if (self) self->setBusy(false);
    co_return;
  }
  if (!self) co_return;
  setError(Tasks::errorText(failure));
  setBusy(false);
}

void WithdrawDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLine_->set(error);
}

void WithdrawDialog::setBusy(bool busy) {
  busy_ = busy;
  buttons_->setBusy(busy);
}
