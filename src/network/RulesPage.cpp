/*
 * Shows the custom rules in an editable grid above a read-only list of default rules, both taken
 * from one AdvancedStore. The store's changed signal drives refresh(), which keeps the spinner up
 * until the settings document and the rule listing are both present and then fills the two lists.
 * Edits do not touch the grid directly: the dialog, move() and remove() save a changed copy of the
 * whole document and load the store again, and the new state comes back through refresh(). Long
 * custom lists are prepared on a worker, with showRound_ deciding whether a result is still
 * wanted.
 */
#include "network/RulesPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "network/RuleEditDialog.h"
#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/lists/ListFrame.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/LoadingPanel.h"
#include "ui/page/PageScaffold.h"
#include "ui/paint/Card.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

// One custom rule: the row's content across the card, highlighted under the
// pointer; a click edits the rule at the row's place, the menu (pointer or
// menu key) offers the moves.
class RulesPage::CustomRuleRow : public HoverButton {
 public:
  using Act = std::function<void(qsizetype position)>;
  using Menu = std::function<void(qsizetype position, const QPoint& at)>;

  // Both callbacks read position_ when they fire, not when they are made, so a row that has been
  // refilled for another rule acts on the one it shows now.
  CustomRuleRow(Act edit, Menu menu)
      : HoverButton([this] { edit_(position_); }), edit_(std::move(edit)) {
    line_ = new RuleLineView({});
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(16, 12, 16, 12);
    box->addWidget(line_, 1);
    adoptChildren();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu = std::move(menu)](const QPoint& at) { menu(position_, mapToGlobal(at)); });
  }

  // Positions are counted from zero inside the page and from one on screen, so position 0 is drawn
  // as 1.
  void present(const CustomRule& rule, qsizetype position) {
    position_ = position;
    line_->setFields(
        {int(position) + 1, rule.value, rule.type, AdvancedStore::targetText(rule.target), true});
  }

 private:
  Act edit_;
  RuleLineView* line_;
  qsizetype position_ = 0;
};

namespace {

TextLabel* heading() { return new TextLabel(QString(), 13, QFont::DemiBold, Theme::secondary); }

QString counted(const QString& title, qsizetype count) {
  return title + QStringLiteral("  ") + QString::number(count);
}

}  // namespace

RulesPage::RulesPage(AppModel& m, QWidget* parent)
    : QWidget(parent), m_(m), adv_(std::make_shared<AdvancedStore>()) {
  setObjectName(QStringLiteral("RulesPage"));
  auto* header = new LookSubHeader(m_, L::translate("路由规则"),
                                   L::translate("自定义规则优先匹配，仅在规则模式下生效"), true);
  PageScaffold::fill(this, std::nullopt, header, buildContent());
  connect(adv_.get(), &AdvancedStore::changed, this, &RulesPage::refresh);
  // Shows the spinner at first, as nothing has been loaded yet; the load starts in showEvent(). It
  // has to follow buildContent(), which makes the widgets it uses.
  refresh();
}

RulesPage::~RulesPage() {
  // The rules shown go with the page, thousands of them, freed off the main thread.
  releaseOffMain(std::move(shownRules_));
}

QWidget* RulesPage::buildContent() {
  panel_ = new LoadingPanel;
  QVBoxLayout* stack = panel_->column();
  auto* customHeader = new QHBoxLayout;
  customHeader->setContentsMargins(0, 0, 0, 10);
  customTitle_ = heading();
  customHeader->addWidget(customTitle_, 0, Qt::AlignVCenter);
  customHeader->addStretch(1);
  add_ = StyledButton::framed(L::translate("添加规则"), PrimaryButtonStyle{false}, 36, [this] { edit(std::nullopt); });
  customHeader->addWidget(add_, 0, Qt::AlignVCenter);
  stack->addLayout(customHeader);
  stack->addWidget(buildCustomRows());
  defaultTitle_ = heading();
  stack->addWidget(Forms::padded(defaultTitle_, QMargins(2, 22, 0, 10)));
  tooLargeNote_ = new TextLabel(L::translate("默认规则列表太大，无法在这里显示。"), 13,
                                QFont::Normal, Theme::secondary);
  tooLargeNote_->hide();
  stack->addWidget(tooLargeNote_);
  defaults_ = new DefaultRulesCard;
  stack->addWidget(defaults_);
  stack->addWidget(new PageFootnote(L::translate("默认规则只读，未命中自定义规则时按顺序匹配。"), 10));
  return panel_;
}

// Turns one listing entry into a drawable row. MATCH gets a phrase in place of a value, and a
// missing value or type becomes an empty text.
DefaultRulesCard::Row RulesPage::defaultRow(const RuleLine& line, int index) {
  DefaultRulesCard::Row row;
  row.fields.index = index;
  if (line.type == QStringLiteral("MATCH")) {
    row.fields.value = L::translate("其他流量");
    row.fields.type = QStringLiteral("MATCH");
  } else {
    row.fields.value = line.value.value_or(QString());
    row.fields.type = line.type.value_or(QString());
  }
  // Only an explicit false marks the rule as skipped; an entry that does not say counts as
  // supported.
  if (line.supported == false) {
    row.fields.target = L::translate("不支持，已跳过");
    row.dimmed = true;
  } else {
    row.fields.target = AdvancedStore::targetText(line.target);
  }
  return row;
}

// The built-in title needs an explicit true, and a listing without a default list is counted as 0.
QString RulesPage::defaultTitle(const RulesInfo& rules) {
  const QString title = rules.builtin == true ? L::translate("默认规则（国内直连）") : L::translate("默认规则");
  return counted(title, rules.default_ ? rules.default_->size() : 0);
}

QWidget* RulesPage::buildCustomRows() {
  // The row callbacks reach the page through this guarded pointer and do nothing once it is gone.
  QPointer<RulesPage> self(this);
  VirtualGridOf<CustomRuleRow, ShownRule>::Cells cells;
  cells.make = [self] {
    return new CustomRuleRow(
        [self](qsizetype position) {
          // The row remembers only a position, and the list may have become shorter since it was
          // filled, so the position is checked before the rule is looked up.
          if (self && position < self->grid_->count()) self->edit(self->grid_->at(position).rule);
        },
        [self](qsizetype position, const QPoint& at) {
          if (!self) return;
          QMenu* menu = self->rowMenu(int(position));
          // Each request builds a new menu, which deletes itself when it closes.
          menu->setAttribute(Qt::WA_DeleteOnClose);
          menu->popup(at);
        });
  };
  // The number comes from the record, where numbered() put it, so the cell's own index is not
  // needed.
  cells.fill = [](CustomRuleRow& row, const ShownRule& shown, qsizetype) {
    row.present(shown.rule, shown.position);
  };
  cells.activate = [this](const ShownRule& shown, qsizetype) { edit(shown.rule); };
  // The row's fields in the order it shows them.
  cells.spoken = [](const ShownRule& shown, qsizetype) {
    VirtualGrid::Spoken spoken;
    // Keep this order in step with RuleLineView::spoken(), which describes the same row.
    spoken.name = QStringList{QString::number(shown.position + 1), shown.rule.value,
                              shown.rule.type, AdvancedStore::targetText(shown.rule.target)}
                      .join(QStringLiteral(", "));
    return spoken;
  };
  // One card of rows with a hairline between neighbours.
  VirtualGrid::Shape shape;
  shape.rowSpacing = 1;
  shape.dividers = true;
  // Rows are keyed by rule id, so a rule keeps its identity when it moves or its content changes.
  grid_ = new VirtualGridOf<CustomRuleRow, ShownRule>(
      shape, [](const ShownRule& shown) { return shown.rule.id; }, std::move(cells));
  grid_->setAccessibleName(L::translate("自定义规则"));
  frame_ = new ListFrame(Card::wrap(grid_, 16), ListFrame::Count::none,
                         [](const ListFrame::Panel& panel) {
                           return new LookEmpty(panel.icon, panel.title, panel.text);
                         });
  return frame_;
}

QWidget* RulesPage::emptyPanel() const {
  return frame_->panel();
}

QList<QWidget*> RulesPage::customRows() const {
  return grid_->VirtualGrid::shownCells();
}

bool RulesPage::showsContent() const { return panel_->ready(); }

QString RulesPage::customTitle() const { return customTitle_->text(); }

QString RulesPage::defaultHeading() const { return defaultTitle_->text(); }

void RulesPage::refresh() {
  // The listing is read after the document: until both are in, and the
  // custom rows are made, the spinner stays.
  const bool ready = adv_->state() && adv_->rules();
  if (!ready) {
    panel_->setReady(false);
    return;
  }
  const QList<CustomRule>& rules = adv_->state()->settings.custom_rules;
  customTitle_->setText(counted(L::translate("自定义规则"), rules.size()));
  // Passed by value: the coroutine holds its own share of the list across suspension, and that
  // sharing is what lets showCustomRules() recognise the same list again.
  Tasks::spawn(showCustomRules(rules));
  showDefaultRules(*adv_->rules());
}

void RulesPage::showDefaultRules(const RulesInfo& listing) {
  // A listing too large for the core link lists nothing, and says so.
  const bool tooLarge = adv_->rulesTooLarge();
  tooLargeNote_->setVisible(tooLarge);
  defaults_->setVisible(!tooLarge);
  defaultTitle_->setText(tooLarge ? L::translate("默认规则过多") : defaultTitle(listing));
  // A missing list is treated as an empty one.
  const QList<RuleLine> lines = listing.default_.value_or(QList<RuleLine>());
  QList<DefaultRulesCard::Row> shown;
  // Only the first kMaxDefaultRows entries become rows; the flag given to setRows() below tells
  // the card that more exist. The heading still counts the full list.
  const int count = int(std::min<qsizetype>(lines.size(), kMaxDefaultRows));
  shown.reserve(count);
  for (int i = 0; i < count; ++i) shown.append(defaultRow(lines[i], i + 1));
  defaults_->setRows(std::move(shown), lines.size() > kMaxDefaultRows);
}

QList<RulesPage::ShownRule> RulesPage::numbered(const QList<CustomRule>& rules) {
  QList<ShownRule> shown;
  shown.reserve(rules.size());
  for (qsizetype i = 0; i < rules.size(); ++i) shown.append({rules[i], i});
  return shown;
}

// Shows the list in one of three ways: an unchanged list keeps its rows, a short one is set at
// once, and a long one is prepared on a worker and set when that returns.
QCoro::Task<> RulesPage::showCustomRules(QList<CustomRule> rules) {
  // Compares storage, not contents, so it costs the same for any length. shownRules_ keeps its
  // share of the storage, so a different list cannot turn up at the same address. While rows are
  // still pending the spinner is left for the worker's result to clear.
  if (shownRules_ && shownRules_->isSharedWith(rules)) {
    // The same rules again (the listing came after the document): the rows
    // made for them, or being made, stand.
    if (!rowsPending_) panel_->setReady(true);
    co_return;
  }
  // The rules shown before may be the last holder of thousands of them.
  releaseOffMain(std::exchange(shownRules_, rules));
  // Marks older work as outdated. If round 4 is still on the worker when a new list starts round
  // 5, the result of round 4 finds showRound_ at 5 and is dropped, even when round 5 was short and
  // finished at once.
  const quint64 round = ++showRound_;
  if (rules.size() <= kRowsMadeHere) {
    // A short list, an edit among them, shows in this very turn.
    rowsPending_ = false;
    grid_->setList(numbered(rules));
    showRows(rules.isEmpty());
    co_return;
  }
  // Tells a second call with the same list that its rows are not made yet, so it must not clear
  // the spinner early.
  rowsPending_ = true;
  QPointer<RulesPage> self(this);
  // Numbering, keying and comparing a hundred thousand rows with those shown
  // takes longer than a frame: it runs on a worker, which also frees what
  // it took.
  Keyed::Prepared prepared =
      co_await offMain([base = grid_->keyed(), rules = std::move(rules)]() mutable {
        // Moved into locals so that these references are dropped when the function returns on the
        // worker, instead of living on in the closure's captures.
        const Keyed shownBefore = std::move(base);
        const QList<CustomRule> taken = std::move(rules);
        return shownBefore.prepare(numbered(taken));
      });
  // A newer list is on its way, or the page has gone.
  if (!self || round != showRound_) {
    // An unwanted result can be as large as the list itself, so it too is freed off the main
    // thread.
    releaseOffMain(std::move(prepared));
    co_return;
  }
  // Read before the move below, which leaves prepared without its records.
  const bool empty = prepared.records.isEmpty();
  rowsPending_ = false;
  grid_->setPrepared(std::move(prepared));
  showRows(empty);
}

void RulesPage::showRows(bool empty) {
  if (empty) {
    frame_->showPanel({QStringLiteral("square.grid.2x2"), L::translate("还没有自定义规则"),
                       L::translate("例如让某个网站直连，或屏蔽广告域名。"), std::nullopt});
  } else {
    frame_->showList();
  }
  // Comes last, so that the spinner gives way to the chosen panel or list and not to earlier
  // content.
  panel_->setReady(true);
}

QMenu* RulesPage::rowMenu(int position) {
  // A position that no longer exists gives an empty menu instead of null, so the caller can use
  // the result unchecked.
  if (position < 0 || position >= grid_->count()) return new ThemedMenu(this);
  // On the row that shows the rule, so that a reader finds the menu under it.
  QWidget* row = grid_->cellAt(position);
  auto* menu = new ThemedMenu(row ? row : this);
  // The actions hold a copy of the rule, since the list may change while the menu is open; move()
  // and remove() find it again by id.
  const CustomRule rule = grid_->at(position).rule;
  // With three rows, position 0 cannot go up and position 2 cannot go down; a single row can do
  // neither.
  const bool first = position == 0;
  const bool last = position == grid_->count() - 1;
  menu->addAction(new ClosureMenuItem(L::translate("编辑"), [this, rule] { edit(rule); }, menu));
  auto* up = new ClosureMenuItem(L::translate("上移"), [this, rule] { Tasks::spawn(move(rule, -1)); }, menu);
  up->setEnabled(!first);
  menu->addAction(up);
  auto* down = new ClosureMenuItem(L::translate("下移"), [this, rule] { Tasks::spawn(move(rule, 1)); }, menu);
  down->setEnabled(!last);
  menu->addAction(down);
  menu->addSeparator();
  auto* removal = new ClosureMenuItem(L::translate("删除"), [this, rule] { Tasks::spawn(remove(rule)); }, menu);
  ThemedMenu::markDestructive(removal);
  menu->addAction(removal);
  return menu;
}

// Without a rule the dialog adds a new one. Before the first document has arrived there is nothing
// to edit, so the call does nothing.
void RulesPage::edit(const std::optional<CustomRule>& rule) {
  if (!adv_->state()) return;
  RuleEditDialog::open(m_, adv_, adv_->state()->settings, rule);
}

// The rule is taken by value because the coroutine may outlive the menu action that started it.
QCoro::Task<> RulesPage::move(CustomRule rule, int offset) {
  if (!adv_->state()) co_return;
  AdvancedSettings document = adv_->state()->settings;
  QList<CustomRule>& rules = document.custom_rules;
  // Searched by id in the current document, as the position the menu was opened at may be out of
  // date. A rule that has since gone ends the move quietly.
  qsizetype found = -1;
  for (qsizetype i = 0; i < rules.size(); ++i) {
    if (rules[i].id == rule.id) {
      found = i;
      break;
    }
  }
  if (found < 0) co_return;
  const qsizetype target = found + offset;
  // The menu disabled impossible moves for the list it saw; this checks the current one. A rule
  // found at 0 with offset -1 gives -1, and nothing is saved.
  if (target < 0 || target >= rules.size()) co_return;
  rules.swapItemsAt(found, target);
  co_await apply(std::move(document), std::nullopt);
}

QCoro::Task<> RulesPage::remove(CustomRule rule) {
  if (!adv_->state()) co_return;
  AdvancedSettings document = adv_->state()->settings;
  // Works on the copied document, so the store's own state is not changed here.
  document.custom_rules.removeIf([&rule](const CustomRule& r) { return r.id == rule.id; });
  co_await apply(std::move(document), L::translate("已删除规则"));
}

// The shared end of move() and remove(): saves, reads back and then shows the toast, if there is
// one. The page and the model can both go away at either await, so they are watched by guarded
// pointers and the store is held by a share of its own.
QCoro::Task<> RulesPage::apply(AdvancedSettings document, std::optional<QString> toast) {
  QPointer<RulesPage> self(this);
  QPointer<AppModel> model(&m_);
  const std::shared_ptr<AdvancedStore> store = adv_;
  const AdvancedStore::SaveOutcome outcome = co_await store->trySave(m_, std::move(document));
  if (!model) co_return;
  if (outcome.failure) {
    model->show(*outcome.failure);
    co_return;
  }
  // Neither saved nor failed: there is nothing to report and nothing to read back.
  if (!outcome.saved) co_return;
  // A page left meanwhile reads nothing back, yet the change is made and
  // still reported.
  if (self) {
    // Remembered before the reload, so that a toast about this change does not appear after the
    // sign-in has changed meanwhile.
    const quint64 generation = model->signInGeneration();
    co_await store->load(*model, true);
    if (!model || model->signInGeneration() != generation) co_return;
  }
  if (toast) model->show(*toast);
}

// Loads at each showing, not just the first, so that coming back to the page picks up changes made
// elsewhere.
void RulesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Tasks::spawn(adv_->load(m_, true));
}

void RulesPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
