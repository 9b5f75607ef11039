/*
 * Shows the settings document held by a store as a master switch and a list of exit rules, and
 * turns user actions into edited copies of that document. The methods that change settings copy
 * the current state, alter the copy and pass it to save, which waits for the store and shows a
 * failure. The store's changed signal leads back to refresh, which updates the rows in place while
 * the rule ids and their order stay the same and rebuilds them otherwise. Until the store holds a
 * state, refresh stops early and edits are ignored.
 */
#include "network/ChainPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "network/BoundNodesDialog.h"
#include "network/ChainEditDialog.h"
#include "network/ChainRuleRow.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/layout/Replace.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/LoadingPanel.h"
#include "ui/page/PageScaffold.h"
#include "ui/paint/Card.h"
#include "ui/rows/RowsCard.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

QString ChainPage::ruleName(const ChainRule& rule) {
  // Without a name the address stands in: host "h" and port "1080" give "h:1080".
  if (!rule.exit.name.isEmpty()) return rule.exit.name;
  return rule.exit.host + QLatin1Char(':') + rule.exit.port;
}

QString ChainPage::exitType(const ChainRule& rule) {
  // Only the exact value "http" reads as HTTP; every other value, an empty one too, is shown as
  // SOCKS5.
  const QString kind = rule.exit.type == QLatin1String("http") ? QStringLiteral("HTTP") : QStringLiteral("SOCKS5");
  return kind + QLatin1Char(' ') + L::translate("出口");
}

QString ChainPage::nodePreview(const ChainRule& rule) {
  QStringList names;
  // With no entries the loop does not run and the preview is empty. With five, entries 0 to 2 are
  // named and the mark added below stands for the other two.
  for (qsizetype i = 0; i < std::min<qsizetype>(3, rule.entries.size()); ++i)
    names.append(Format::displayName(rule.entries[i]));
  QString preview = names.join(L::translate("、"));
  if (rule.entries.size() >= 4) preview += QStringLiteral("…");
  return preview;
}

QString ChainPage::detailLine(const ChainRule& rule) {
  return exitType(rule) + QStringLiteral(" · ") + L::formatCount(QStringLiteral("全部 %d 个节点"), rule.entries.size()) +
         QStringLiteral(" · ") + nodePreview(rule);
}

ChainPage::ChainPage(AppModel& m, QWidget* parent)
    : QWidget(parent), m_(m), adv_(std::make_shared<AdvancedStore>()) {
  setObjectName(QStringLiteral("ChainPage"));
  auto* header = new LookSubHeader(m_, L::translate("链式代理"), L::translate("为选定节点指定出口代理"), true);
  // buildContent creates the panel, switch, title and boxes that refresh uses without a null
  // check, so it must run before the first refresh.
  PageScaffold::fill(this, std::nullopt, header, buildContent());
  connect(adv_.get(), &AdvancedStore::changed, this, &ChainPage::refresh);
  refresh();
}

ChainPage::~ChainPage() = default;

QWidget* ChainPage::buildMasterCard() {
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(18, 14, 18, 14);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new TextLabel(L::translate("启用链式代理"), 14, QFont::DemiBold, Theme::text));
  texts->addWidget(new TextLabel(L::translate("只作用于已绑定的订阅节点"), 12, QFont::Normal, Theme::secondary));
  row->addLayout(texts, 1);
  master_ = new WindowsSwitch(false);
  connect(master_, &QAbstractButton::toggled, this, [this](bool on) {
    Tasks::spawn(setMaster(on));
    // The switch shows the document, which the save has already taken, or
    // which stays as it was when the dialog opens instead.
    refresh();
  });
  row->addWidget(master_, 0, Qt::AlignVCenter);
  return Card::wrap(inner, 16);
}

QWidget* ChainPage::buildContent() {
  panel_ = new LoadingPanel;
  QVBoxLayout* stack = panel_->column();  stack->addWidget(buildMasterCard());

  auto* header = new QHBoxLayout;
  header->setContentsMargins(2, 22, 0, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  rulesTitle_ = new TextLabel(QString(), 13, QFont::DemiBold, Theme::secondary);
  texts->addWidget(rulesTitle_);
  texts->addWidget(new TextLabel(L::translate("每个节点仅绑定一条规则"), 12, QFont::Normal, Theme::secondary));
  header->addLayout(texts, 1);
  add_ = StyledButton::framed(L::translate("添加出口规则"), PrimaryButtonStyle{false}, 36,
                              [this] { edit(std::nullopt); });
  header->addWidget(add_, 0, Qt::AlignVCenter);
  stack->addLayout(header);
  rulesBox_ = new QVBoxLayout;
  rulesBox_->setSpacing(0);
  stack->addLayout(rulesBox_);
  stack->addWidget(new PageFootnote(
      L::translate("停用规则后仍保留节点绑定。更换出口时，可直接编辑原规则。链式代理只改变走代理的流量的出口，规则 / 全局分流照常生效。"),
      12));
  return panel_;
}

bool ChainPage::showsContent() const { return panel_->ready(); }

QString ChainPage::rulesTitle() const { return rulesTitle_->text(); }

void ChainPage::refresh() {
  const std::optional<AdvancedState>& state = adv_->state();
  // The panel is told first, so that a store without a state leaves it not ready when the method
  // returns on the next line.
  panel_->setReady(state.has_value());
  if (!state) return;
  const AdvancedSettings& settings = state->settings;
  {
    // setChecked emits toggled when the value changes, and toggled starts setMaster. Without the
    // blocker, merely showing a document would start a save.
    const QSignalBlocker quiet(master_);
    master_->setChecked(settings.chain_enabled);
  }
  rulesTitle_->setText(L::translate("出口规则") + QStringLiteral("  ") + QString::number(settings.chains.size()));
  // With no rules the empty panel offers its own button for adding one, so this one is hidden.
  add_->setVisible(!settings.chains.isEmpty());
  QList<QString> ids;
  for (const ChainRule& rule : settings.chains) ids.append(rule.id);
  // The ids are compared in order: an added, removed or moved rule rebuilds the list, a renamed or
  // switched one does not. built_ covers the first document: if it has no rules, its ids equal the
  // still empty shownIds_, and the empty panel would never be made.
  if (!built_ || ids != shownIds_) {
    rebuildRows(settings.chains);
    return;
  }
  // Equal ids mean equal length and order, so row i belongs to rule i.
  for (qsizetype i = 0; i < rows_.size(); ++i) rows_[i]->set(settings.chains[i], settings.chain_enabled);
}

void ChainPage::rebuildRows(const QList<ChainRule>& chains) {
  built_ = true;
  shownIds_.clear();
  for (const ChainRule& rule : chains) shownIds_.append(rule.id);
  // The list holds plain pointers, so clearing it deletes no widget. It stays empty when there are
  // no rules, which is what emptyPanel tests.
  rows_.clear();
  if (chains.isEmpty()) {
    replaceShown(rulesBox_, shown_,
                 new LookEmpty(QStringLiteral("link"), L::translate("还没有出口规则"),
                               L::translate("先配置出口，再选择使用它的节点。"), L::translate("添加出口规则"),
                               [this] { edit(std::nullopt); }));
    return;
  }
  // The state can be read unchecked because refresh, the only caller, has returned already if
  // there is none.
  const bool master = adv_->state()->settings.chain_enabled;
  ChainRuleRow::Actions actions;
  actions.edit = [this](const ChainRule& rule) { edit(rule); };
  actions.setEnabled = [this](const ChainRule& rule, bool on) {
    Tasks::spawn(setEnabled(rule, on));
    // As with the master switch, the row goes back to what the document says, whether or not it
    // has taken the change.
    refresh();
  };
  actions.menu = [this](const ChainRule& rule) { ChoiceMenu::popUp(rowMenu(rule), nullptr); };
  auto* card = new RowsCard;
  for (qsizetype i = 0; i < chains.size(); ++i) {
    auto* row = new ChainRuleRow(chains[i], master, actions);
    rows_.append(row);
    card->add(row);
  }
  replaceShown(rulesBox_, shown_, card);
}

QMenu* ChainPage::rowMenu(const ChainRule& rule) {
  auto* menu = new ThemedMenu(this);
  // The entries hold their own copies of the rule, since the rows may be rebuilt while the menu is
  // open.
  menu->addAction(new ClosureMenuItem(L::translate("编辑"), [this, rule] { edit(rule); }, menu));
  menu->addAction(new ClosureMenuItem(L::translate("查看绑定节点"), [this, rule] { showNodes(rule); }, menu));
  // Read once, so that the label and the action agree: an entry that says the rule will be turned
  // off does just that, even if the rule has changed since.
  const bool on = rule.enabled;
  menu->addAction(new ClosureMenuItem(on ? L::translate("停用") : L::translate("启用"), [this, rule, on] {
    Tasks::spawn(setEnabled(rule, !on));
  }, menu));
  menu->addSeparator();
  auto* removal = new ClosureMenuItem(L::translate("删除"), [this, rule] { Tasks::spawn(remove(rule)); }, menu);
  ThemedMenu::markDestructive(removal);
  menu->addAction(removal);
  return menu;
}

void ChainPage::edit(const std::optional<ChainRule>& rule) {
  if (!adv_->state()) return;
  // The dialog gets the state by value and so works on the document as it is at this moment.
  ChainEditDialog::open(m_, adv_, *adv_->state(), rule);
}

void ChainPage::showNodes(const ChainRule& rule) { BoundNodesDialog::open(m_, rule); }

QCoro::Task<> ChainPage::setMaster(bool on) {
  if (!adv_->state()) co_return;
  const AdvancedSettings& current = adv_->state()->settings;
  if (on && current.chains.isEmpty()) {
    // Nothing to turn on yet: a new rule turns the switch on when it is saved.
    edit(std::nullopt);
    co_return;
  }
  // The whole document is copied so that every setting other than the switch is sent back as it
  // was.
  AdvancedSettings document = current;
  document.chain_enabled = on;
  co_await save(std::move(document));
}

// The rule comes by value because a coroutine keeps value parameters in its own frame, while a
// reference could outlive what it refers to once the coroutine is suspended.
QCoro::Task<> ChainPage::setEnabled(ChainRule rule, bool on) {
  if (!adv_->state()) co_return;
  AdvancedSettings document = adv_->state()->settings;
  // The rule is looked up by id in the present document, and only its switch is set. Other changes
  // made since the caller took its copy are kept, and a rule deleted meanwhile ends the call
  // without a save.
  auto it = std::find_if(document.chains.begin(), document.chains.end(),
                         [&rule](const ChainRule& c) { return c.id == rule.id; });
  if (it == document.chains.end()) co_return;
  it->enabled = on;
  co_await save(std::move(document));
}

QCoro::Task<> ChainPage::remove(ChainRule rule) {
  if (!adv_->state()) co_return;
  AdvancedSettings document = adv_->state()->settings;
  document.chains.removeIf([&rule](const ChainRule& c) { return c.id == rule.id; });
  // Holds to the same rule as setMaster: the feature is not left on with no exit rule. While other
  // rules remain, the switch keeps its value.
  if (document.chains.isEmpty()) document.chain_enabled = false;
  // The model may be gone when the save returns. A reference cannot tell, but a QPointer turns
  // null.
  QPointer<AppModel> model(&m_);
  const bool saved = co_await save(std::move(document));
  // Only a deletion the core took is reported as done.
  if (saved && model) model->show(L::translate("已删除规则"));
}

QCoro::Task<bool> ChainPage::save(AdvancedSettings document) {
  QPointer<AppModel> model(&m_);
  // The local pointer keeps the store alive if the page is destroyed during the wait. After the
  // wait only locals are used, never members of the page.
  const std::shared_ptr<AdvancedStore> store = adv_;
  const AdvancedStore::SaveOutcome outcome = co_await store->trySave(m_, std::move(document));
  // The failure is shown here, so callers need only look at the returned value.
  if (outcome.failure && model) model->show(*outcome.failure);
  co_return outcome.saved;
}

void ChainPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page does not wait for the load; refresh runs when the store emits changed.
  Tasks::spawn(adv_->load(m_, false));
}

void ChainPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
