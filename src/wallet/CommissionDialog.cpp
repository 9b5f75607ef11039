/*
 * Runs a commission request from a dialog and brings its result back to the error line and
 * buttons. A subclass adds its fields, then calls finishLayout(), which creates the two widgets
 * that setError() and setBusy() use without a null check. The confirm button spawns the subclass's
 * submit(), and send() carries the request it is given to its end.
 */
#include "wallet/CommissionDialog.h"

#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/rows/Forms.h"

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
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .closeOnSuccess = true};
  // Copied into the coroutine's frame, because the dialog and its done_ may be gone when the reply
  // arrives.
  const std::function<void()> done = done_;
  const DialogCall::Reply<CommissionDialog> reply =
      co_await DialogCall::run(m_, this, id_, std::move(request), kRules);
  if (AppModel* model = reply.model(); model && reply.succeeded()) {
    model->show(toast);
    if (reloadAccount) model->loadAccount();
    if (done) done();
  }
  // What concerns the model is finished above; from here on members are touched, so a dialog that
  // no longer exists ends the coroutine.
  if (!reply.view()) co_return;
  if (reply.error) setError(reply.error);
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
