#include "account/ChangePasswordDialog.h"

#include "account/AuthRules.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/FieldFocus.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

ChangePasswordDialog::ChangePasswordDialog(AppModel& model, QWidget* parent)
    : QWidget(parent), m_(model), id_(model.dialog() ? model.dialog()->id : QUuid()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);

  layout->addWidget(Accessibility::heading(
      new TextLabel(L::translate("修改密码"), 17, QFont::DemiBold, Theme::text)));
  layout->addSpacing(16);

  struct Field {
    const QString label;
    const QString placeholder;
    LookTextField** part;
    QString* value;
  };
  const Field fields[] = {
      {L::translate("当前密码"), QString(), &parts_.old, &old_},
      {L::translate("新密码"), L::translate("新密码（至少 8 位）"), &parts_.pw, &pw_},
      {L::translate("确认新密码"), QString(), &parts_.again, &again_},
  };
  bool first = true;
  for (const Field& field : fields) {
    if (!first) layout->addSpacing(14);
    first = false;
    layout->addWidget(
        Forms::padded(new TextLabel(field.label, 13, QFont::Normal, Theme::secondary), 0, 6));
    auto* edit = new LookTextField(field.placeholder, QString(), true);
    edit->setLabel(field.label);
    QString* value = field.value;
    // A changed field keeps the error line as it is: only a submit clears it.
    connect(edit, &FieldBox::textChanged, this, [value](const QString& text) { *value = text; });
    connect(edit->lineEdit(), &QLineEdit::returnPressed, this, [this] { Tasks::spawn(submit()); });
    *field.part = edit;
    layout->addWidget(edit);
  }

  parts_.error = ErrorLine::newText();
  layout->addWidget(Forms::padded(parts_.error, 12, 0));

  parts_.cancel =
      new StyledButton(L::translate("取消"), LookDialogSecondary{}, [this] { cancel(); });
  parts_.submit = new StyledButton(L::translate("修改密码"), LookDialogPrimary{},
                                   [this] { Tasks::spawn(submit()); });
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 20, 0, 0);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(parts_.cancel);
  buttons->addWidget(parts_.submit);
  layout->addLayout(buttons);

  DefaultButton::bind(this, parts_.submit);
  refresh();
}

void ChangePasswordDialog::open(AppModel& model) {
  AppModel* target = &model;
  model.showDialog([target] { return new ChangePasswordDialog(*target); }, 420, false);
}

void ChangePasswordDialog::cancel() {
  m_.closeDialog(id_);
}

void ChangePasswordDialog::fail(const QString& message, QWidget* field) {
  error_ = message;
  refresh();
  FieldFocus::failed(field);
}

QCoro::Task<> ChangePasswordDialog::submit() {
  if (working_) co_return;
  // A new try takes the last one's outcome away: the same failure again is
  // news, and is heard again.
  error_.reset();
  refresh();
  // Passwords are never trimmed: spaces are part of them.
  if (old_.isEmpty()) {
    fail(L::translate("请输入当前密码"), parts_.old);
    co_return;
  }
  if (AuthRules::tooShort(pw_)) {
    fail(L::translate("新密码至少 8 位"), parts_.pw);
    co_return;
  }
  if (pw_ != again_) {
    fail(L::translate("两次输入的新密码不一致"), parts_.again);
    co_return;
  }
  working_ = true;
  refresh();

  // The user may close the dialog while the request runs; a late success
  // still reports itself, and closes the dialog only if it is still this one.
  // Every kind of failure alike: "auth" stays in the error line and keeps the
  // sign-in.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .closeOnSuccess = true};
  const DialogCall::Reply<ChangePasswordDialog> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.changePassword(old_, pw_), kRules);
  if (AppModel* model = reply.model(); model && reply.succeeded()) {
    model->show(L::translate("密码已修改"));
  }
  if (!reply.view()) co_return;
  error_ = reply.error;
  working_ = false;
  refresh();
}

void ChangePasswordDialog::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refresh();
}

void ChangePasswordDialog::refresh() {
  parts_.error->parentWidget()->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
  // The dialog is 420 wide; the line gets its height from the width inside the padding.
  const int width = testAttribute(Qt::WA_Resized) || isVisible() ? this->width() - 48 : 420 - 48;
  parts_.error->setFixedHeight(error_ ? parts_.error->heightForWidth(width) : 0);
  Busy::set(parts_.submit, working_);
}
