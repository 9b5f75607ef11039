/*
 * Lays out one exit rule as a clickable row and passes clicks, menu requests and switch changes to
 * the callbacks it was given, together with its own copy of the rule. The constructor builds the
 * labels empty and then calls set, which also serves every later update. The row saves nothing
 * itself: its switch stays as the user left it until set is called again.
 */
#include "network/ChainRuleRow.h"

#include "base/L.h"
#include "base/Theme.h"
#include "network/ChainPage.h"
#include "ui/controls/Chip.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/LookRowIcon.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ChainRuleRow::ChainRuleRow(const ChainRule& rule, bool master, Actions actions, QWidget* parent)
    : HoverButton({}, parent), rule_(rule), actions_(std::move(actions)) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Callbacks may be left unset; the click then does nothing.
    if (actions_.edit) actions_.edit(rule_);
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this] {
    if (actions_.menu) actions_.menu(rule_);
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(new LookRowIcon(QStringLiteral("link"), Theme::link), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title = new QHBoxLayout;
  title->setSpacing(8);
  name_ = new TextLabel(QString(), 14, QFont::DemiBold, Theme::text);
  title->addWidget(name_);
  chip_ = new LookChip(L::translate("等待总开关开启"), Theme::secondary);
  title->addWidget(chip_);
  title->addStretch(1);
  texts->addLayout(title);
  detail_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  texts->addWidget(detail_);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  auto* chevron =
      new SymbolView(QStringLiteral("chevron.right"), 12, Theme::dim, Icon::Weight::Medium);
  // The texts let clicks through to the row; the switch is added after, and keeps its own.
  adoptChildren();
  switch_ = new WindowsSwitch(rule.enabled);
  connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
    if (actions_.setEnabled) actions_.setEnabled(rule_, on);
  });
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  set(rule, master);
}

void ChainRuleRow::set(const ChainRule& rule, bool master) {
  rule_ = rule;
  name_->setText(ChainPage::ruleName(rule));
  // The chip marks a rule that is on while the master switch is off. A rule that is itself off
  // never shows it.
  chip_->setVisible(rule.enabled && !master);
  detail_->setText(ChainPage::detailLine(rule));
  // A change made here would emit toggled and be passed on as if the user had made it.
  const QSignalBlocker quiet(switch_);
  switch_->setChecked(rule.enabled);
}

// isHidden reads the chip's own flag, whereas isVisible would also be false while the page is off
// screen.
bool ChainRuleRow::waitingChipShown() const { return !chip_->isHidden(); }

QString ChainRuleRow::name() const { return name_->text(); }

QString ChainRuleRow::detail() const { return detail_->text(); }
