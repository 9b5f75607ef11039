/*
 * Holds the state of the daily traffic log and draws the whole page from it and from the model's
 * account. load() fetches the log, stores days, error or the too-large mark, and then calls
 * rebuild(), which throws the old widgets away and makes the cards anew; an account change does
 * the same without loading. Two smaller paths touch existing buttons in place: setRefreshing()
 * while a forced load runs, and refreshResetButton() when the model changes. The pointers in
 * parts_ belong to the latest build only, so they must not be kept across a rebuild.
 */
#include "wallet/TrafficPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/UsageMeter.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/page/EmptyCard.h"
#include "ui/paint/Card.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/Forms.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"
#include "wallet/TrafficDays.h"
#include "wallet/TrafficTable.h"
#include "wallet/WalletParts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

using WalletParts::line;

namespace {

const QString kKey = QStringLiteral("traffic");

// False for a missing account too, which is what lets planCard() dereference the account
// unchecked.
bool hasPlan(const std::optional<Account>& account) {
  return account && account->state != QStringLiteral("none");
}

// A missing expiry and any value below 1 both count as no expiry.
QString expiryText(const Account& account) {
  const qint64 at = account.expired_at.value_or(0);
  return at < 1 ? L::translate("长期有效") : Format::date(at);
}

// Absent or negative days mean no reset, 0 means today, and 5 gives "5 天后".
QString resetText(const Account& account) {
  const qint64 days = account.reset_day.value_or(-1);
  if (days < 0) return L::translate("不重置");
  if (days == 0) return L::translate("今天");
  return L::format("%d 天后", days);
}

// Absent figures count as 0, and a total of 0 or less gives 0 rather than a division by zero. 50
// used of 200 gives 0.25; 300 of 200 gives 1.5, as nothing is capped here.
double usedRatio(const Account& account) {
  const qint64 total = account.total.value_or(0);
  if (total <= 0) return 0;
  return static_cast<double>(account.used.value_or(0)) / static_cast<double>(total);
}

}  // namespace

TrafficPage::TrafficPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  // rebuild() fills body_, so the frame has to exist before the first build and before either
  // signal can arrive.
  body_ = WalletParts::subPageFrame(this, m_, L::translate("流量用量"), L::translate("随时查看用量，提前安排续费"));
  connect(&m_, &AppModel::accountChanged, this, &TrafficPage::rebuild);
  // Whether a traffic reset is offered follows the cached plans.
  connect(&m_, &AppModel::changed, this, &TrafficPage::refreshResetButton);
  rebuild();
  // Started after the first build, so the page already shows its loading card while the log is on
  // its way.
  Tasks::spawn(load(false));
}

// Runs one load and sorts its outcome into the state that usageBlock() reads. With fresh it is the
// user's refresh or retry; without, the load made on opening.
QCoro::Task<> TrafficPage::load(bool fresh) {
  // The page can be destroyed while the load waits. The guarded pointer turns null then, and both
  // the callback and the code after the wait test it before touching a member.
  QPointer<TrafficPage> self(this);
  if (fresh) setRefreshing(true);
  // The page draws once, after the load: a forced load shows the cached
  // table until the live one arrives.
  std::function<void(const QList<DayTraffic>&)> present = [self](const QList<DayTraffic>& days) {
    if (self) self->days_ = days;
  };
  const PageLoad load = co_await m_.loadPage<QList<DayTraffic>>(kKey, CoreClient::trafficLog(),
                                                                Freshness::traffic(), fresh, present);
  if (!self) co_return;
  tooLarge_ = load.tooLarge;
  if (tooLarge_) {
    // No day is shown as the core's.
    error_.reset();
    // days_ is emptied first and the old list handed on, so usageBlock(), which looks at days_
    // before anything else, reaches the too-large card.
    releaseOffMain(std::exchange(days_, std::nullopt));
  } else if (load.loaded) {
    error_.reset();
    // Only a load the user asked for is confirmed; the one on opening stays silent.
    if (fresh) m_.show(L::translate("流量明细已刷新"));
  } else if (load.error) {
    // A failure never takes away a table already loaded: the message is shown and the days stay.
    // With no days, error_ selects the card with the retry button instead.
    if (days_) m_.show(*load.error);
    else error_ = load.error;
  } else if (!load.fresh) {
    // The sign-in ended, or ended while the core answered.
    co_return;
  }
  // Cleared before the rebuild, because refreshButton() takes its text and busy state from this
  // flag.
  refreshing_ = false;
  rebuild();
}

qint64 TrafficPage::monthTotal() const {
  if (!days_) return 0;
  // The model's clock is turned into a date in local time, so the month changes at the user's own
  // midnight.
  return TrafficTable::monthTotal(*days_, QDateTime::fromMSecsSinceEpoch(m_.now()).date());
}

// Alters the present button without a rebuild. When the card shown has no refresh button, only the
// flag changes, and a rebuild during the load picks it up.
void TrafficPage::setRefreshing(bool refreshing) {
  refreshing_ = refreshing;
  if (!parts_.refresh) return;
  parts_.refresh->setText(refreshing ? L::translate("正在刷新…") : L::translate("刷新明细"));
  Busy::set(parts_.refresh, refreshing);
}

void TrafficPage::refreshResetButton() {
  if (!parts_.resetTraffic) return;
  // An unset function hides the button, just as an answer of false does.
  parts_.resetTraffic->setVisible(m_.features.canResetTraffic && m_.features.canResetTraffic());
}

void TrafficPage::rebuild() {
  WalletParts::clear(body_);
  // Emptied before the cards are made, since the card functions write their controls into parts_
  // as they go; clearing later would lose them, and not clearing would keep pointers to the
  // previous build and append the day rows twice.
  parts_ = Parts{};
  QWidget* plan = hasPlan(m_.account()) ? planCard() : nullptr;
  QWidget* description = descriptionCard();
  QWidget* usage = usageBlock();
  parts_.planCard = plan;
  parts_.description = description;

  auto* columns = new QWidget;
  // Two columns from 700 points of width, else one.
  auto* layout = new WeightedColumns({1, 1}, {0, 0}, 16, 700, columns);
  auto* left = new QWidget;
  auto* leftStack = new QVBoxLayout(left);
  leftStack->setContentsMargins(0, 0, 0, 0);
  leftStack->setSpacing(16);
  if (plan) leftStack->addWidget(plan);
  if (description) leftStack->addWidget(description);
  leftStack->addStretch(1);
  // With neither card the usage block stands alone. The left column then has no parent to delete
  // it, so it is deleted here.
  if (plan || description) layout->addWidget(left);
  else delete left;
  layout->addWidget(usage);
  body_->addWidget(columns);
}

// Requires an account with a plan; rebuild() checks that with hasPlan() first.
QWidget* TrafficPage::planCard() {
  const Account& account = *m_.account();
  const QString name = account.plan_name.value_or(QString());
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(new HTMLInlineText(name.isEmpty() ? L::translate("当前套餐") : name, 18, QFont::DemiBold,
                                      HTMLInlineText::ColorSource(Theme::text), 1));
  stack->addSpacing(14);
  parts_.usageLine = line(L::format("已用 %s / %s GB", Format::gb(account.used.value_or(0)),
                                    Format::gb(account.total.value_or(0))),
                          12, QFont::Normal, Theme::secondary);
  stack->addWidget(parts_.usageLine);
  stack->addSpacing(8);
  stack->addWidget(new UsageMeter(usedRatio(account), 6));
  stack->addSpacing(14);

  auto* pairs = new QHBoxLayout;
  pairs->setSpacing(24);
  parts_.expiry = line(expiryText(account), 14, QFont::Medium, Theme::text);
  parts_.reset = line(resetText(account), 14, QFont::Medium, Theme::text);
  pairs->addWidget(info(L::translate("到期时间"), parts_.expiry), 1, Qt::AlignTop);
  pairs->addWidget(info(L::translate("下次重置"), parts_.reset), 1, Qt::AlignTop);
  stack->addLayout(pairs);

  AppModel* model = &m_;
  // The action holds the model rather than the page, and tests the function at the moment of the
  // click, as it may be unset.
  parts_.resetTraffic = new StyledButton(L::translate("重置流量"), GhostButtonStyle{true}, [model] {
    if (model->features.resetTraffic) model->features.resetTraffic();
  });
  stack->addWidget(Forms::padded(parts_.resetTraffic, 16, 0), 0, Qt::AlignLeft);
  refreshResetButton();
  return Card::shopCard(column, 22, 20);
}

// Returns null for an account without a plan, for no account yet, and for a description of nothing
// but white space; rebuild() then leaves the card out.
QWidget* TrafficPage::descriptionCard() {
  const std::optional<Account>& account = m_.account();
  if (account && account->state == QStringLiteral("none")) return nullptr;
  const QString content = account ? account->plan_content.value_or(QString()).trimmed() : QString();
  if (content.isEmpty()) return nullptr;
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  stack->addWidget(line(L::translate("套餐说明"), 15, QFont::DemiBold, Theme::text));
  stack->addWidget(new HTMLBlockView(m_, content, 12, HTMLBlockView::ColorSource(Theme::secondary), 1.6, 0));
  return Card::shopCard(column, 22, 20);
}

// Makes the button in the state of the running load, so a rebuild in the middle of a refresh, say
// by an account change, still shows it as busy.
StyledButton* TrafficPage::refreshButton(bool ghost) {
  auto* button = new StyledButton(refreshing_ ? L::translate("正在刷新…") : L::translate("刷新明细"),
                                  ghost ? ButtonLook(GhostButtonStyle{false}) : ButtonLook(TextButtonStyle{Theme::link}),
                                  [this] {
                                    // A second press while a refresh runs starts nothing.
                                    if (!refreshing_) Tasks::spawn(load(true));
                                  });
  Busy::set(button, refreshing_);
  parts_.refresh = button;
  return button;
}

// The order of the tests decides: loaded days come first, even an empty list, then too large, then
// failed. What remains is a first load still under way.
QWidget* TrafficPage::usageBlock() {
  if (days_ && !days_->isEmpty()) return usageCard(*days_);
  if (days_) {
    // An empty log can still be asked for again: the empty list stays in the
    // cache, and without this the table could not be refreshed until sign-out.
    const QString title = L::translate("暂无流量记录");
    const QString text = L::translate("使用后，每日用量会显示在这里。");
    auto* card = new EmptyCard(QStringLiteral("chart.bar"), title, text);
    card->body()->addSpacing(14);
    card->body()->addWidget(refreshButton(true), 0, Qt::AlignHCenter);
    // The button is the card's action: the keyboard and a reader stop there.
    Accessibility::setNote(card, title, text, true);
    return card;
  }
  if (tooLarge_) {
    // Asking again brings the same: no retry.
    return new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("流量记录过多"),
                         L::translate("流量记录太大，无法在这里显示。"));
  }
  if (error_) {
    auto* card = new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("加载失败"), *error_,
                               L::translate("重试"), [this] { Tasks::spawn(load(true)); });
    parts_.retry = card->actionButton();
    return card;
  }
  return new EmptyCard(QStringLiteral("chart.bar"), L::translate("正在加载流量明细…"), L::translate("请稍候。"));
}

QWidget* TrafficPage::usageCard(const QList<DayTraffic>& days) {
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* heading = new QHBoxLayout;
  heading->setContentsMargins(0, 0, 0, 8);
  heading->addWidget(line(L::translate("每日流量明细"), 15, QFont::DemiBold, Theme::text), 1, Qt::AlignVCenter);
  heading->addWidget(refreshButton(false), 0, Qt::AlignVCenter);
  stack->addLayout(heading);
  const QStringList headers{L::translate("日期"), L::translate("上传 (GB)"), L::translate("下载 (GB)"),
                            L::translate("用量 (GB)")};
  QWidget* headerRow = row(headers, true);
  // The header cells are direct children of the row, so this finds exactly the four column
  // headers.
  parts_.headers = headerRow->findChildren<TextLabel*>(Qt::FindDirectChildrenOnly);
  stack->addWidget(headerRow);
  QList<QWidget*> dayRows;
  QList<QStringList> dayCells;
  // Each day's cells are computed once and used three times: for the row, for parts_ and for the
  // spoken record. Rows and cells are appended together to keep their indexes equal.
  for (qsizetype i = 0; i < days.size() && i < TrafficTable::kShownDays; ++i) {
    const QStringList cells = TrafficTable::cells(days[i]);
    parts_.rows.append(cells);
    dayCells.append(cells);
    dayRows.append(row(cells, false));
  }
  auto* table = new TrafficDays(headers, dayRows, dayCells);
  table->setAccessibleName(L::translate("每日流量明细"));
  parts_.days = table;
  stack->addWidget(table);
  stack->addWidget(new ShopDivider(8, 12));
  // Summed from bytes over the loaded days, not from the rounded cells, so it can differ in the
  // last digit from adding up the column.
  const QString total = TrafficTable::gib(monthTotal()) + QStringLiteral(" GB");
  auto* totalRow = new KeyValueRow(L::translate("本月合计"), total, Theme::text, true, 16);
  parts_.total = totalRow->valueLabel();
  stack->addWidget(totalRow);
  return Card::shopCard(column, 22, 20);
}

// Header and day rows share the weights 2:1:1:1, which keeps the cells under their headers though
// each row has its own layout.
QWidget* TrafficPage::row(const QStringList& cells, bool header) {
  auto* box = new QWidget;
  auto* layout = new WeightedColumns({2, 1, 1, 1}, {0, 0, 0, 0}, 0, 0, box);
  for (qsizetype i = 0; i < cells.size(); ++i) {
    // Column 3 is the day's sum, set bolder than the two figures it is made of.
    const bool strong = !header && i == 3;
    auto* cell = new TextLabel(cells[i], header ? 12 : 13, strong ? QFont::DemiBold : QFont::Normal,
                               header ? Paint::Color(Theme::secondary) : Paint::Color(Theme::text));
    cell->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    cell->setMinimumHeight(header ? 36 : 40);
    if (header) {
      // A narrow column in the two-column layout cannot hold a longer header
      // ("Download (GB)") on one line: it takes a second, which the row's
      // height has room for.
      cell->setMode(TextLabel::Mode::wrap);
      cell->setMaximumLines(2);
    }
    layout->addWidget(cell);
  }
  return box;
}

QWidget* TrafficPage::info(const QString& caption, TextLabel* value) {
  return WalletParts::stack({line(caption, 12, QFont::Normal, Theme::secondary), value}, 2);
}
