/*
 * Keeps one working copy of a rule, rule_, which the type picker, text field and action segments
 * write into as the user changes them. refresh() goes the other way and puts rule_, error_ and
 * working_ back on the controls, so a state change is followed by a call to it. save() builds the
 * new rule list with the static edited(), sends the whole settings document through the store and
 * reports back into the dialog if it still exists. build() has to run before the first refresh(),
 * since that uses the control pointers unchecked.
 */
#include "network/RuleEditDialog.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "network/RuleId.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldFocus.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/dialogs/FormSection.h"
#include "ui/rows/Forms.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// refresh() picks one of these two fixed heights; the 26 extra pixels make room for the error line
// and its inset.
constexpr int kFormHeight = 150;
constexpr int kFormHeightWithError = 176;

// Translated labels for the controls, keeping the stored values.
QList<QPair<QString, QString>> shown(const RuleEditDialog::Options& options) {
  // The stored value stays first in each pair and only the label is translated, so the pickers
  // hand back values that can go straight into the rule.
  QList<QPair<QString, QString>> out;
  for (const auto& [value, label] : options) out.append({value, L::translate(label)});
  return out;
}

}  // namespace

const RuleEditDialog::Options& RuleEditDialog::types() {
  // Built once and then shared, so the labels are kept as untranslated keys; shown() translates
  // them each time a dialog is built.
  static const Options options = {
      {QStringLiteral("DOMAIN-SUFFIX"), QString::fromUtf8(L::key("域名后缀（含子域名）"))},
      {QStringLiteral("DOMAIN"), QString::fromUtf8(L::key("完整域名"))},
      {QStringLiteral("IP-CIDR"), QString::fromUtf8(L::key("IP / 网段"))},
  };
  return options;
}

const RuleEditDialog::Options& RuleEditDialog::targets() {
  static const Options options = {
      {QStringLiteral("direct"), QString::fromUtf8(L::key("直连"))},
      {QStringLiteral("proxy"), QString::fromUtf8(L::key("代理"))},
      {QStringLiteral("block"), QString::fromUtf8(L::key("拒绝访问"))},
  };
  return options;
}

// DOMAIN-SUFFIX has no branch of its own: it and any unknown type get the last example.
QString RuleEditDialog::example(const QString& type) {
  if (type == QLatin1String("DOMAIN")) return QStringLiteral("www.example.com");
  if (type == QLatin1String("IP-CIDR")) return QStringLiteral("192.168.1.0/24");
  return QStringLiteral("example.com");
}

std::optional<QList<CustomRule>> RuleEditDialog::edited(QList<CustomRule> rules, const CustomRule& rule,
                                                        bool remove) {
  if (remove) {
    // Removal comes before the content check, so a rule can be deleted even when its field has
    // been emptied. If no rule has the id, the list comes back unchanged.
    rules.removeIf([&rule](const CustomRule& r) { return r.id == rule.id; });
    return rules;
  }
  // Only blanks and tabs go: a line break typed at either end stays.
  CustomRule kept = rule;
  kept.value = Format::trimBlanks(rule.value);
  // Tested after trimming, so a field holding only spaces is refused just like an empty one.
  if (kept.value.isEmpty()) return std::nullopt;
  // Replacing in place keeps the rule's position: editing b in a, b, c gives a, b, c again, while
  // an id not found falls through and is appended.
  for (CustomRule& existing : rules) {
    if (existing.id == kept.id) {
      existing = kept;
      return rules;
    }
  }
  rules.append(kept);
  return rules;
}

RuleEditDialog::RuleEditDialog(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedSettings settings,
                               std::optional<CustomRule> rule, QWidget* parent)
    : QWidget(parent),
      m_(m),
      adv_(std::move(store)),
      settings_(std::move(settings)),
      isNew_(!rule),
      id_(openDialogId(m)) {
  // A new rule gets its id here, not in save(), so a second try after a failed save still writes
  // the same id. It starts as a direct DOMAIN-SUFFIX rule without content.
  rule_ = rule.value_or(CustomRule{freshRuleId(), QStringLiteral("DOMAIN-SUFFIX"), QString(),
                                   QStringLiteral("direct")});
  build();
  refresh();
  Forms::focusWhenShown(this, parts_.value);
}

void RuleEditDialog::open(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedSettings settings,
                          std::optional<CustomRule> rule) {
  // The closure holds its own copies of the store pointer, settings and rule, so it does not
  // depend on this call's arguments. The model is held by plain pointer and has to outlive it.
  AppModel* model = &m;
  m.showDialog(
      [model, store, settings, rule] { return new RuleEditDialog(*model, store, settings, rule); }, 480,
      false);
}

void RuleEditDialog::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  parts_.title = new TextLabel(isNew_ ? L::translate("添加规则") : L::translate("编辑规则"), 17,
                               QFont::DemiBold, Theme::text);
  Accessibility::setHeading(parts_.title);
  auto* title = new QHBoxLayout;
  title->setContentsMargins(24, 22, 24, 0);
  title->addWidget(parts_.title);
  column->addLayout(title);
  column->addWidget(buildForm());
  column->addWidget(buildButtons());
  // Has to follow buildButtons(), which creates the save button.
  DefaultButton::bind(this, parts_.save);
}

QWidget* RuleEditDialog::buildForm() {
  auto* section = new FormSection;
  // Changing the type leaves the typed content alone; refresh() only swaps the example shown in
  // the empty field.
  parts_.type = new MenuPicker(shown(types()), rule_.type, [this](const QString& type) {
    rule_.type = type;
    refresh();
  });
  section->addRow(L::translate("匹配方式"), parts_.type);
  parts_.value = FormSection::textField(example(rule_.type), rule_.value);
  // textEdited reports the user's typing but not changes made by setText(). There is no refresh()
  // here, so an error shown earlier stays until the next save.
  connect(parts_.value, &QLineEdit::textEdited, this, [this](const QString& text) { rule_.value = text; });
  section->addRow(L::translate("内容"), parts_.value, true);
  parts_.target = new Segmented(shown(targets()), rule_.target, 78, [this](const QString& target) {
    rule_.target = target;
    refresh();
  });
  section->addRow(L::translate("动作"), parts_.target);
  parts_.error = ErrorLine::newText();
  parts_.errorBox = new QWidget;
  auto* errorInset = new QVBoxLayout(parts_.errorBox);
  errorInset->setContentsMargins(0, 6, 0, 0);
  errorInset->addWidget(parts_.error);
  section->footer()->addWidget(parts_.errorBox);
  parts_.form = Forms::groupedForm(section, false);
  return parts_.form;
}

QWidget* RuleEditDialog::buildButtons() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(24, 0, 24, 20);
  row->setSpacing(10);
  // For a new rule parts_.remove stays null, so check it before use.
  if (!isNew_) {
    ButtonLook destructive = LookDialogSecondary{};
    destructive.label = Theme::danger;
    parts_.remove = new StyledButton(L::translate("删除规则"), destructive, [this] { Tasks::spawn(save(true)); });
    row->addWidget(parts_.remove);
  }
  row->addStretch(1);
  parts_.cancel = new StyledButton(L::translate("取消"), LookDialogSecondary{}, [this] { cancel(); });
  parts_.save = new StyledButton(L::translate("保存"), LookDialogPrimary{}, [this] { Tasks::spawn(save(false)); });
  row->addWidget(parts_.cancel);
  row->addWidget(parts_.save);
  return box;
}

// Safe to repeat after any state change. The text field's content is not written back, as the
// field is itself the source of rule_.value and resetting it would disturb the cursor.
void RuleEditDialog::refresh() {
  parts_.type->setSelection(rule_.type);
  parts_.value->setPlaceholderText(example(rule_.type));
  parts_.target->setSelection(rule_.target);
  parts_.errorBox->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
  parts_.form->setFixedHeight(error_ ? kFormHeightWithError : kFormHeight);
  Busy::set(parts_.save, working_);
}

void RuleEditDialog::cancel() { closeOwnDialog(m_, id_); }

QCoro::Task<> RuleEditDialog::save(bool remove) {
  // The document as it was when the dialog opened; the store is not read again.
  const std::optional<QList<CustomRule>> rules = edited(settings_.custom_rules, rule_, remove);
  // A new try takes the last one's outcome away: the same failure again is
  // news, and is heard again.
  error_.reset();
  // Shows the cleared error before the new outcome is set, so that a repeated failure is a visible
  // change.
  refresh();
  if (!rules) {
    error_ = L::translate("规则内容不能为空");
    refresh();
    FieldFocus::failed(parts_.value);
    co_return;
  }
  working_ = true;
  refresh();
  // settings_ is const and stays as it was, so each retry starts from the same document and a new
  // rule is not appended twice.
  AdvancedSettings document = settings_;
  document.custom_rules = *rules;

  // The dialog may be dismissed while the save runs: the save goes on, and a
  // late success closes this dialog only. A save that fails does not end the
  // sign-in: the dialog shows the failure, whatever its kind.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .closeOnSuccess = true};
  // A local share of the store, because the dialog and its adv_ may be gone when the coroutine
  // resumes.
  const std::shared_ptr<AdvancedStore> store = adv_;
  const DialogCall::Reply<RuleEditDialog, bool> reply =
      co_await DialogCall::run(m_, this, id_, store->save(m_, std::move(document)), kRules);
  // Uses the model from the reply instead of m_, which is a member of a dialog that may no longer
  // exist. The reload therefore happens even if the dialog was dismissed.
  if (AppModel* model = reply.model(); model && reply.succeeded()) {
    co_await store->load(*model, true);
  }
  // Members may be touched again only past this check.
  if (!reply.view()) co_return;
  if (reply.error) error_ = reply.error;
  working_ = false;
  refresh();
}
