#include "wallet/TransferDialog.h"

#include "base/Format.h"
#include "base/L.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/DialogParts.h"
#include "ui/FieldBox.h"
#include "ui/TextParts.h"
#include "wallet/ErrorLine.h"
#include "wallet/TransferAmount.h"
#include "wallet/WalletParts.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

TransferDialog::TransferDialog(AppModel& m, qint64 available, std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      m_(m),
      id_(openDialogId(m)),
      available_(available),
      done_(std::move(done)),
      amount_(Format::fixed(static_cast<double>(available) / 100.0, 2)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(new ShopDialogTitle(L::translate("转入余额")));
  layout->addWidget(
      new ShopDialogBody(L::format("可用佣金 %s，转入后可用于购买套餐。", Format::money(available_)), 18));
  layout->addWidget(new ShopFieldLabel(L::translate("转入金额（元）")));
  field_ = new PlainField(QString(), amount_);
  connect(field_, &FieldBox::textChanged, this, [this](const QString& text) { amount_ = text; });
  connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(submit()); });
  layout->addWidget(field_);
  errorLine_ = new ErrorLine(8, 0);
  layout->addWidget(errorLine_);
  buttons_ = new ShopDialogButtons(m_, L::translate("确认转入"), false, [this] { Tasks::spawn(submit()); });
  layout->addWidget(WalletParts::padded(buttons_, 18, 0));
}

void TransferDialog::open(AppModel& m, qint64 available, std::function<void()> done) {
  AppModel* model = &m;
  m.showDialog([model, available, done] { return new TransferDialog(*model, available, done); }, 420, false);
}

QCoro::Task<> TransferDialog::submit() {
  if (busy_) co_return;
  const TransferAmount::Check check = TransferAmount::check(amount_, available_);
  if (!check.cents) {
    setError(check.error);
    co_return;
  }
  // An earlier message stays until this attempt replaces it.
  setBusy(true);
  QPointer<TransferDialog> self(this);
  QPointer<AppModel> model(&m_);
  const QUuid id = id_;
  const quint64 generation = m_.signInGeneration();
  const std::function<void()> done = done_;
  std::exception_ptr failure;
  try {
    co_await m_.core.transfer(*check.cents);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    // The request is not tied to the dialog: a success after a dismissal
    // still reports itself and refreshes what it changed.
    if (model && model->signInGeneration() == generation) {
      closeOwnDialog(*model, id);
      model->show(L::translate("佣金已转入余额"));
      model->accountAt = model->now();
      model->loadAccount();
      if (done) done();
    }
    if (self) self->setBusy(false);
    co_return;
  }
  if (!self) co_return;
  // Every kind alike, "auth" included: the dialog keeps the message.
  setError(Tasks::errorText(failure));
  setBusy(false);
}

void TransferDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLine_->set(error);
}

void TransferDialog::setBusy(bool busy) {
  busy_ = busy;
  buttons_->setBusy(busy);
}
