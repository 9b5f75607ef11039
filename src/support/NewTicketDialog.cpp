/*
 * Builds the form for a new ticket and sends it. Typing and picking write straight into subject_,
 * level_ and message_, and submit() sends those members, not the controls. refresh() goes the
 * other way for the level, the error and the busy state alone, so it leaves typed text untouched.
 * It uses the level, error and submit parts without a null check, so the constructor calls it
 * last.
 */
#include "support/NewTicketDialog.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The caption is tied to no control, so the constructor names each field again with the same text.
TextLabel* fieldLabel(const QString& text) {
  return new TextLabel(text, 13, QFont::Normal, Theme::secondary);
}

}  // namespace

NewTicketDialog::NewTicketDialog(AppModel& m, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_(m), id_(openDialogId(m)), onDone_(std::move(onDone)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);

  layout->addWidget(
      Accessibility::heading(new TextLabel(L::translate(QStringLiteral("提交工单")), 17,
                                           QFont::DemiBold, Theme::text)));
  layout->addSpacing(10);

  layout->addWidget(fieldLabel(L::translate(QStringLiteral("主题"))));
  layout->addSpacing(8);
  parts_.subject = new BoxField(L::translate(QStringLiteral("一句话描述问题")), QString(), false);
  parts_.subject->setLabel(L::translate(QStringLiteral("主题")));
  connect(parts_.subject, &FieldBox::textChanged, this,
          [this](const QString& text) { subject_ = text; });
  layout->addWidget(parts_.subject);

  layout->addSpacing(14);
  layout->addWidget(fieldLabel(L::translate(QStringLiteral("优先级"))));
  layout->addSpacing(8);
  // The segments sit under "优先级": the other languages name the level alone.
  const Segmented::Options levels{
      {QStringLiteral("0"), L::translate(QStringLiteral("低优先级"), L::Role::option)},
      {QStringLiteral("1"), L::translate(QStringLiteral("中优先级"), L::Role::option)},
      {QStringLiteral("2"), L::translate(QStringLiteral("高优先级"), L::Role::option)}};
  // 74 holds the Chinese labels; a longer translation widens every segment alike.
  const QFontMetrics labels(Paint::font(13, QFont::DemiBold));
  // Each label asks for its own width plus 16, measured in the demibold font. A label 70 wide
  // raises all segments to 86, while one 50 wide asks for 66 and leaves them at 74.
  double segment = 74;
  for (const auto& option : levels)
    segment = std::max(segment, double(labels.horizontalAdvance(option.second) + 16));
  parts_.level =
      new Segmented(levels, QString::number(level_), segment, [this](const QString& key) {
        // toLongLong gives 0 on failure, and 0 is itself a level here (the low one). The flag
        // tells the two apart, and a key that is no number falls back to 1, the middle level.
        bool number = false;
        const qint64 value = key.toLongLong(&number);
        level_ = number ? value : 1;
        refresh();
      });
  parts_.level->setAccessibleName(L::translate(QStringLiteral("优先级")));
  layout->addWidget(parts_.level, 0, Qt::AlignLeft);

  layout->addSpacing(14);
  layout->addWidget(fieldLabel(L::translate(QStringLiteral("问题描述"))));
  layout->addSpacing(8);
  parts_.message = new TextEditorBox(QString(), QString());
  parts_.message->setFixedHeight(120);
  parts_.message->editor()->setAccessibleName(L::translate(QStringLiteral("问题描述")));
  connect(parts_.message, &TextEditorBox::textChanged, this,
          [this](const QString& text) { message_ = text; });
  layout->addWidget(parts_.message);

  // The error line brings its 8 above with it.
  parts_.error = ErrorLine::newText();
  layout->addWidget(Forms::padded(parts_.error, 8, 0));

  parts_.cancel = new StyledButton(L::translate(QStringLiteral("取消")), LookDialogSecondary{},
                                   [this] { cancel(); });
  // submit() is a coroutine and a click handler cannot await it, so it is handed to Tasks::spawn.
  parts_.submit = new StyledButton(L::translate(QStringLiteral("提交")), LookDialogPrimary{},
                                   [this] { Tasks::spawn(submit()); });
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 18, 0, 0);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(parts_.cancel);
  buttons->addWidget(parts_.submit);
  layout->addLayout(buttons);
  refresh();
}

// This does not look at busy_, so the dialog can go while a ticket is being sent, and submit() has
// to cope with a reply that finds no view.
void NewTicketDialog::cancel() {
  m_.closeDialog(id_);
}

QCoro::Task<> NewTicketDialog::submit() {
  // The flag goes up before the co_await, so a second click during the call returns here and sends
  // no second ticket.
  if (busy_) co_return;
  busy_ = true;
  // A new try takes the last one's outcome away: the same failure again is
  // news, and is heard again.
  error_.reset();
  refresh();
  // The callback outlives a dismissed dialog: the list still reloads.
  const std::function<void()> onDone = onDone_;
  // A failure of kind "auth" closes the dialog and ends the sign-in.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn,
                                            .closeOnSuccess = true};
  const DialogCall::Reply<NewTicketDialog> reply = co_await DialogCall::run(
      m_, this, id_, m_.core.createTicket(subject_, level_, message_), kRules);
  // The dialog may be gone after the co_await. Until view() has been checked, this block uses only
  // the reply's model and the local onDone, no member.
  if (AppModel* model = reply.model(); model && reply.succeeded()) {
    model->show(L::translate(QStringLiteral("工单已提交")));
    if (onDone) onDone();
  }
  // From here on members are touched, so the view must still exist. Clearing busy_ below lets the
  // user try again after a refusal.
  if (!reply.view()) co_return;
  if (reply.error) error_ = reply.error;
  busy_ = false;
  refresh();
}

void NewTicketDialog::refresh() {
  parts_.level->setSelection(QString::number(level_));
  // This hides the padded wrapper around the error line. Hiding the label alone would leave its 8
  // as an empty gap.
  parts_.error->parentWidget()->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
  Busy::set(parts_.submit, busy_);
}
