/*
 * Carries a confirmation through one attempt at a time. confirm() marks the dialog working, which
 * makes both buttons busy, clears the old error and spawns run(). run() awaits the action through
 * DialogCall with the dialog's id and then, if the dialog still exists, shows the error and frees
 * the buttons. open() and install() both go through factory(), which puts off building the widget
 * until the returned function is called.
 */
#include "ui/dialogs/ShopConfirmDialog.h"

#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QPointer>
#include <QVBoxLayout>

ShopConfirmDialog::ShopConfirmDialog(AppModel& m, const QString& title, const QString& message,
                                     const QString& confirm, Action action, QWidget* parent)
    : QWidget(parent), m_(m), id_(openDialogId(m)), action_(std::move(action)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(0);
  Accessibility::setAlert(this);
  setAccessibleDescription(message);
  stack->addWidget(new ShopDialogTitle(title));
  stack->addWidget(new ShopDialogBody(message, 18));

  // The box carries the 12 of space below the error, so hiding it removes the gap along with the
  // text.
  errorBox_ = new QWidget;
  auto* errorLayout = new QVBoxLayout(errorBox_);
  errorLayout->setContentsMargins(0, 0, 0, 12);
  errorLabel_ = ErrorLine::newText();
  errorLayout->addWidget(errorLabel_);
  errorBox_->setVisible(false);
  stack->addWidget(errorBox_);

  buttons_ = new ShopDialogButtons(m, confirm, false, [this] { this->confirm(); });
  stack->addWidget(buttons_);
}

std::function<QWidget*()> ShopConfirmDialog::factory(AppModel& m, QString title, QString message,
                                                     QString confirm, Action action) {
  QPointer<AppModel> model(&m);
  return [model, title, message, confirm, action]() -> QWidget* {
    if (!model) return nullptr;
    return new ShopConfirmDialog(*model, title, message, confirm, action);
  };
}

QUuid ShopConfirmDialog::open(AppModel& m, QString title, QString message, QString confirm, Action action) {
  return m.showDialog(factory(m, std::move(title), std::move(message), std::move(confirm), std::move(action)), 420,
               false);
}

void ShopConfirmDialog::install(AppModel& m) {
  AppModel* model = &m;
  m.features.makeConfirmDialog = [model](const ConfirmRequest& request) -> ViewFactory {
    return factory(*model, request.title, request.message, request.confirmLabel, request.action);
  };
}

void ShopConfirmDialog::confirm() {
  if (working_) return;
  setWorking(true);
  // This also empties the label, so the same failure a second time is again a change of text.
  setError(std::nullopt);
  Tasks::spawn(run());
}

namespace {

// Takes the action by value: the coroutine's frame then owns the function, so its captures last
// until the awaited task ends even if the dialog and its action_ are destroyed before that.
QCoro::Task<> perform(ShopConfirmDialog::Action action) {
  if (action) co_await action();
}

}  // namespace

// The operation is not tied to the dialog: it runs to its end even when the
// dialog went away meanwhile, and its success still closes that dialog.
QCoro::Task<> ShopConfirmDialog::run() {
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn,
                                            .closeOnSuccess = true};
  const DialogCall::Reply<ShopConfirmDialog> reply =
      co_await DialogCall::run(m_, this, id_, perform(action_), kRules);
  // Without a view the dialog is gone, and `this` with it, so no member may be touched from here
  // on.
  if (!reply.view()) co_return;
  setError(reply.error);
  setWorking(false);
}

void ShopConfirmDialog::setWorking(bool working) {
  working_ = working;
  buttons_->setBusy(working);
}

void ShopConfirmDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  // Shown before the text is set, because a live label is read out when its text changes in sight.
  errorBox_->setVisible(error.has_value());
  errorLabel_->setText(error.value_or(QString()));
}
