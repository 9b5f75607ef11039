#include "wallet/CommissionDialog.h"

#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/rows/Forms.h"
#include "wallet/ErrorLine.h"
#include "wallet/WalletParts.h"

#include <QPointer>
#include <QVBoxLayout>

CommissionDialog::CommissionDialog(AppModel& m, std::function<void()> done, QWidget* parent)
    : QWidget(parent), m_(m), id_(openDialogId(m)), done_(std::move(done)) {
  fields_ = new QVBoxLayout(this);
  fields_->setContentsMargins(24, 24, 24, 24);
  fields_->setSpacing(0);
}

void CommissionDialog::finishLayout(const QString& confirm) {
  errorLine_ = new ErrorLine(8, 0);
  fields_->addWidget(errorLine_);
  buttons_ = new ShopDialogButtons(m_, confirm, false, [this] { Tasks::spawn(submit()); });
  fields_->addWidget(Forms::padded(buttons_, 18, 0));
}

QCoro::Task<> CommissionDialog::send(QCoro::Task<> request, QString toast, bool reloadAccount) {
  // An earlier message stays until this attempt replaces it.
  setBusy(true);
  QPointer<CommissionDialog> self(this);
  QPointer<AppModel> model(&m_);
  const QUuid id = id_;
  const quint64 generation = m_.signInGeneration();
  const std::function<void()> done = done_;
  const std::exception_ptr failure = (co_await WalletParts::outcomeOf(std::move(request))).failure;
  if (!failure) {
    if (model && model->signInGeneration() == generation) {
      closeOwnDialog(*model, id);
      model->show(toast);
      if (reloadAccount) model->loadAccount();
      if (done) done();
    }
    if (self) self->setBusy(false);
    co_return;
  }
  if (!self) co_return;
  setError(Tasks::errorText(failure));
  setBusy(false);
}

void CommissionDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLine_->set(error);
}

void CommissionDialog::setBusy(bool busy) {
  busy_ = busy;
  buttons_->setBusy(busy);
}
