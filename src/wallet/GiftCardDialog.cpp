/*
 * Runs a card redemption in two steps: check() asks the core about the trimmed code, and redeem()
 * spends the code held by the confirm button of the resulting panel. Both are coroutines that
 * store their outcome in preview_, noPreview_ or result_ and then call rebuildPanel(), which
 * derives the panel and redeemButton_ from those fields. Separate flags guard the two, so one may
 * finish after the other has changed the panel. After an await, members are touched only once
 * reply.view() shows that the dialog is still there.
 */
#include "wallet/GiftCardDialog.h"

#include "base/Format.h"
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
#include "ui/controls/SymbolView.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/Forms.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"
#include "wallet/WalletParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using WalletParts::line;
using WalletParts::paragraph;

namespace {

// The panel under the button: lines 2 apart on a rounded Theme.bg fill. What
// it shows is the outcome of a check or a redemption (what the card gives,
// "兑换成功"): made hidden, and read out whole as it is shown.
class Panel : public QWidget {
 public:
  Panel() {
    Accessibility::setLive(this);
    hide();
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(16, 14, 16, 14);
    stack_->setSpacing(2);
  }
  QVBoxLayout* stack() const { return stack_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::fill(p, rect(), 10, Theme::bg());
  }

 private:
  QVBoxLayout* stack_;
};

// An unset flag counts as no: without supported the card goes to the blind panel, without
// can_redeem it gets a refusal, and without mystery its rewards are listed.
bool isTrue(const std::optional<bool>& flag) {
  return flag.value_or(false);
}

bool nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

}  // namespace

GiftCardDialog::GiftCardDialog(AppModel& m, QWidget* parent) : QWidget(parent), m_(m), id_(openDialogId(m)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(new ShopDialogHeader(m_, L::translate("礼品卡兑换"), true));
  layout->addSpacing(-6);
  layout->addWidget(paragraph(
      L::translate("礼品卡可增加余额、延长订阅时长、增加流量或兑换指定套餐，实际权益以卡片规则为准。"), 12,
      Theme::secondary));
  layout->addSpacing(16);
  field_ = new PlainField(L::translate("请输入礼品卡兑换码"), QString());
  connect(field_, &FieldBox::textChanged, this, &GiftCardDialog::codeEdited);
  layout->addWidget(field_);
  // The 8 above the text belongs to the error line itself, so the gap goes away with it while
  // there is no error.
  errorLine_ = new ErrorLine(8, 0);
  layout->addWidget(errorLine_);
  layout->addSpacing(14);
  checkButton_ = new StyledButton(L::translate("查看兑换权益"), DialogPrimaryStyle{40, 96, false},
                                  [this] { Tasks::spawn(check()); });
  layout->addWidget(checkButton_, 0, Qt::AlignRight);
  auto* slot = new QWidget;
  panelSlot_ = new QVBoxLayout(slot);
  panelSlot_->setContentsMargins(0, 16, 0, 0);
  panelSlot_->setSpacing(0);
  layout->addWidget(slot);
  // Return checks the code whatever panel is shown.
  DefaultButton::bind(this, checkButton_);
  // With no outcome stored yet, this hides the slot and its top margin of 16.
  rebuildPanel();
}

void GiftCardDialog::open(AppModel& m) {
  AppModel* model = &m;
  m.showDialog([model] { return new GiftCardDialog(*model); }, 460, false);
}

void GiftCardDialog::codeEdited(const QString& text) {
  code_ = text;
  // A preview speaks for the code that was checked; once the field says
  // something else, confirming must not redeem another card than the one shown.
  if (preview_) {
    preview_.reset();
    previewedCode_.clear();
    rebuildPanel();
  }
}

QCoro::Task<> GiftCardDialog::check() {
  const QString code = Format::trimBlanks(code_);
  if (code.isEmpty()) {
    setError(L::translate("请输入兑换码"));
    FieldFocus::failed(field_);
    co_return;
  }
  // A second click or Return while a check is running is dropped here, so one answer is awaited at
  // a time.
  if (busy_) co_return;
  busy_ = true;
  Busy::set(checkButton_, true);
  // The old outcome is cleared before the wait, so no confirm button for an earlier code stays on
  // screen while the new one is checked.
  setError(std::nullopt);
  preview_.reset();
  previewedCode_.clear();
  noPreview_.reset();
  result_.reset();
  rebuildPanel();

  // A failure of kind "auth" closes the dialog and ends the sign-in.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn};
  const DialogCall::Reply<GiftCardDialog, GiftPreview> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.giftCheck(code), kRules);
  if (!reply.view()) co_return;
  // Cleared ahead of the failure branch, so the button works again after either outcome.
  busy_ = false;
  Busy::set(checkButton_, false);
  if (!reply.value) {
    setError(reply.error);
    rebuildPanel();
    co_return;
  }
  const GiftPreview& answer = *reply.value;
  // Both sides are compared trimmed: if "AB12" was sent and the field now reads "AB12 ", the
  // preview is kept; with "AB123" it is dropped and no panel appears.
  if (isTrue(answer.supported)) {
    // Edited while the check ran: the answer no longer speaks for the field.
    if (Format::trimBlanks(code_) == code) {
      preview_ = answer;
      previewedCode_ = code;
    }
  } else {
    noPreview_ = code;
  }
  rebuildPanel();
}

// The code is taken by value because the coroutine outlives the click: rebuilding the panel
// meanwhile may remove the button whose handler held the string.
QCoro::Task<> GiftCardDialog::redeem(QString code) {
  if (redeeming_) co_return;
  redeeming_ = true;
  if (redeemButton_) Busy::set(redeemButton_, true);
  // Every kind of failure alike; the panel stays so the user may confirm again.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary};
  DialogCall::Reply<GiftCardDialog, GiftResult> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.giftRedeem(code), kRules);
  // The card is spent: the plan follow-up runs even when the dialog is gone.
  AppModel* model = reply.model();
  // The model comes from the reply, not from m_, which is a member of a dialog that may no longer
  // exist at this point.
  if (model && reply.succeeded() && model->features.afterPlanChange) {
    model->features.afterPlanChange();
  }
  if (!reply.view()) co_return;
  redeeming_ = false;
  if (!reply.value) {
    setError(reply.error);
    // The button may differ from the one pressed, or be null, if an edit or a check rebuilt the
    // panel during the wait.
    if (redeemButton_) Busy::set(redeemButton_, false);
    co_return;
  }
  // The result stays on screen until the next check of a non-empty code clears it; typing alone
  // does not remove it.
  result_ = std::move(reply.value);
  preview_.reset();
  previewedCode_.clear();
  noPreview_.reset();
  // preview_ is already empty here, so a textChanged from this call makes codeEdited() store the
  // text without rebuilding the panel midway.
  field_->setText(QString());
  code_.clear();
  rebuildPanel();
}

void GiftCardDialog::setError(const std::optional<QString>& error) {
  error_ = error;
  errorLine_->set(error);
}

void GiftCardDialog::rebuildPanel() {
  WalletParts::clear(panelSlot_);
  // The pointer belonged to the panel just cleared; a panel that offers confirming sets it again.
  redeemButton_ = nullptr;
  QWidget* panel = nullptr;
  // A result wins over the other two, so a check that ends after a redemption cannot cover the
  // success message.
  if (result_) {
    panel = resultPanel(*result_);
  } else if (noPreview_) {
    panel = noPreviewPanel(*noPreview_);
  } else if (preview_) {
    panel = previewPanel(*preview_);
  }
  // The slot widget is hidden as a whole, since its top margin would otherwise leave a gap under
  // the button.
  panelSlot_->parentWidget()->setVisible(panel != nullptr);
  if (!panel) return;
  panelSlot_->addWidget(panel);
  // Panel hides itself when constructed, and adding it to a layout does not undo an explicit hide.
  panel->show();
}

void GiftCardDialog::addRewards(QVBoxLayout* stack, const std::optional<GiftRewards>& rewards) {
  if (!rewards) return;
  for (const auto& [label, value] : rewards->lines()) {
    stack->addWidget(new KeyValueRow(label, value, Theme::good, false, 13));
  }
}

QWidget* GiftCardDialog::resultPanel(const GiftResult& result) {
  auto* panel = new Panel;
  QVBoxLayout* stack = panel->stack();
  stack->addWidget(new SymbolView(QStringLiteral("checkmark"), 22, Theme::good, Icon::Weight::Semibold), 0,
                   Qt::AlignLeft);
  stack->addWidget(Forms::padded(line(L::translate("兑换成功"), 16, QFont::DemiBold, Theme::text), 10, 10));
  addRewards(stack, result.rewards);
  if (nonEmpty(result.message)) stack->addWidget(paragraph(*result.message, 12, Theme::secondary));
  stack->addWidget(line(L::translate("套餐与节点正在同步。"), 12, QFont::Normal, Theme::secondary));
  return panel;
}

QWidget* GiftCardDialog::noPreviewPanel(const QString& code) {
  auto* panel = new Panel;
  QVBoxLayout* stack = panel->stack();
  stack->addWidget(line(L::format("兑换码 %s", code), 15, QFont::DemiBold, Theme::text));
  stack->addWidget(paragraph(L::translate("服务商不支持兑换前预览，确认后权益会立即发放到账户，且无法撤销。"), 12,
                             Theme::secondary));
  stack->addSpacing(12);
  // The handler keeps its own copy of the code, because the reference points into noPreview_,
  // which the next check resets.
  redeemButton_ = new StyledButton(L::translate("确认兑换"), DialogPrimaryStyle{40, 96, false},
                                   [this, code] { Tasks::spawn(redeem(code)); });
  // A panel built while a redemption is still running starts with its button busy, matching the
  // guard in redeem().
  Busy::set(redeemButton_, redeeming_);
  stack->addWidget(redeemButton_, 0, Qt::AlignLeft);
  return panel;
}

QWidget* GiftCardDialog::previewPanel(const GiftPreview& preview) {
  auto* panel = new Panel;
  QVBoxLayout* stack = panel->stack();
  stack->addWidget(line(preview.name.value_or(QString()), 16, QFont::DemiBold, Theme::text));
  if (nonEmpty(preview.type_name)) stack->addWidget(line(*preview.type_name, 12, QFont::Normal, Theme::secondary));
  if (nonEmpty(preview.description)) stack->addWidget(paragraph(*preview.description, 12, Theme::secondary));
  stack->addWidget(new ShopDivider(10, 12));
  if (isTrue(preview.mystery)) {
    stack->addWidget(paragraph(L::translate("神秘礼品卡：兑换后揭晓奖励。"), 12, Theme::secondary));
  } else {
    addRewards(stack, preview.rewards);
  }
  // An unset, zero or negative expiry adds no row; 1 is the smallest value shown as a date.
  if (preview.expires_at && *preview.expires_at >= 1) {
    stack->addWidget(new KeyValueRow(L::translate("兑换截止"), Format::date(*preview.expires_at), Theme::text, false, 13));
  }
  if (isTrue(preview.can_redeem)) {
    stack->addSpacing(6);
    // This is the code the answer was given for, stored together with preview_; code_ holds the
    // raw field text, blanks included.
    const QString code = previewedCode_;
    redeemButton_ = new StyledButton(L::translate("确认兑换"), PrimaryButtonStyle{true},
                                     [this, code] { Tasks::spawn(redeem(code)); });
    Busy::set(redeemButton_, redeeming_);
    stack->addWidget(redeemButton_);
  } else {
    // A refused card gets a reason instead of a button, so redeemButton_ stays null; an empty
    // reason falls back to the general sentence.
    const QString reason = nonEmpty(preview.reason) ? *preview.reason : L::translate("此兑换码当前不可兑换。");
    stack->addWidget(paragraph(reason, 12, Theme::danger));
  }
  return panel;
}

QStringList GiftCardDialog::panelTexts() const {
  QStringList texts;
  // Tests the explicit flag, so the texts can be read even while the dialog itself is not on
  // screen.
  if (panelSlot_->parentWidget()->isHidden()) return texts;
  for (int i = 0; i < panelSlot_->count(); ++i) {
    QWidget* panel = panelSlot_->itemAt(i)->widget();
    if (!panel) continue;
    // Labels are gathered before buttons, which keeps the confirm button's text last, as it is in
    // the panels.
    for (const TextLabel* label : panel->findChildren<TextLabel*>()) texts.append(label->text());
    for (const StyledButton* button : panel->findChildren<StyledButton*>()) texts.append(button->text());
  }
  return texts;
}
