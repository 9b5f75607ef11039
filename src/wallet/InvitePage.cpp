#include "wallet/InvitePage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/PageKeys.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/layout/FlowLayout.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/FocusMemory.h"
#include "ui/page/TabStops.h"
#include "ui/paint/Card.h"
#include "ui/paint/FocusRing.h"
#include "ui/rows/Forms.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"
#include "wallet/TransferDialog.h"
#include "wallet/WalletParts.h"
#include "wallet/WithdrawDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

using WalletParts::line;
using WalletParts::paragraph;

namespace {

// The framed row that holds the code: a rounded outline in Theme.border. As
// tall as its lines need at its width (the code may go on under its label).
class CodeFrame : public QWidget {
 public:
  CodeFrame() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::stroke(p, rect(), 9, Theme::border());
  }
};

// Entries have no identity of their own: what they say is their key. The
// key is never shown, so it holds the three numbers as they are: a short
// string of their bits, made without formatting anything.
QString logKey(const CommissionLog& entry) {
  constexpr qsizetype kUnits = sizeof(qint64) / sizeof(char16_t);
  char16_t key[3 * kUnits + 1] = {};
  qsizetype at = 0;
  char16_t present = 0;
  for (const std::optional<qint64>& value : {entry.created_at, entry.order_amount, entry.get_amount}) {
    present = char16_t(present << 1 | (value ? 1 : 0));
    const qint64 bits = value.value_or(0);
    std::memcpy(key + at, &bits, sizeof bits);
    at += kUnits;
  }
  key[at] = present;
  return QString(reinterpret_cast<const QChar*>(key), at + 1);
}

QCoro::Task<> refreshCache(QPointer<AppModel> model) {
  if (!model) co_return;
  std::function<void(const InviteInfo&)> present;
  PageLoadOptions options;
  options.keepOnNull = true;
  (void)co_await model->loadPage<InviteInfo>(PageKeys::invite(), CoreClient::invite(), Freshness::invite(), true,
                                             present, options);
}

// Between the code and "复制": the button's focus ring and as much again.
constexpr int kCodeToCopy = int(2 * (FocusRing::kGap + FocusRing::kWidth));

// A commission row around its lines: half the 12 between rows above and
// below, and room at the sides for the focus ring of the current row.
constexpr QMargins kLogRowInset(10, 6, 10, 6);
constexpr double kLogRowRadius = 8;

// At the narrowest window a card holds half the page: a label that does not
// fit takes a second line instead of losing its end.
ButtonLook wrapping(ButtonLook look) {
  look.wraps = true;
  look.padX = 12;
  return look;
}

}  // namespace

InvitePage::InvitePage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  body_ = WalletParts::subPageFrame(this, m_, L::translate("邀请奖励"), L::translate("邀请好友，查看奖励明细"));
  buildLogs();
  rebuild();
  Tasks::spawn(load(false));
}

QCoro::Task<> InvitePage::load(bool force) {
  QPointer<InvitePage> self(this);
  std::function<void(const InviteInfo&)> present = [self](const InviteInfo& info) {
    if (self) self->present(info);
  };
  PageLoadOptions options;
  // A live answer of null keeps what the page and the cache hold.
  options.keepOnNull = true;
  const PageLoad load = co_await m_.loadPage<InviteInfo>(
      PageKeys::invite(), CoreClient::invite(), Freshness::invite(), force, present, options);
  if (!self) co_return;
  if (load.authEnded) co_return;
  tooLarge_ = load.tooLarge;
  if (tooLarge_) {
    // No record is shown as the core's.
    error_.reset();
    releaseOffMain(std::exchange(info_, std::nullopt));
  } else if (load.error) {
    // Once data is on screen, a failed reload is dropped without a word.
    if (info_) co_return;
    error_ = load.error;
  } else {
    error_.reset();
  }
  rebuild();
}

void InvitePage::present(const InviteInfo& info) {
  info_ = info;
  rebuild();
}

void InvitePage::reloadAfterDialog(QPointer<InvitePage> page, AppModel& m) {
  if (page) {
    Tasks::spawn(page->load(true));
  } else {
    Tasks::spawn(refreshCache(QPointer<AppModel>(&m)));
  }
}

QCoro::Task<> InvitePage::createCode() {
  if (creating_) co_return;
  creating_ = true;
  rebuild();
  // Every kind of failure alike, "auth" included: the toast says what went
  // wrong. The page is no dialog: nothing closes.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary,
                                            .shown = DialogCall::Shown::toast};
  const DialogCall::Reply<InvitePage> reply =
      co_await DialogCall::run(m_, this, QUuid(), m_.core.createInviteCode(), kRules);
  if (!reply.view()) co_return;
  if (reply.succeeded()) {
    co_await load(true);
    if (!reply.view()) co_return;
  }
  creating_ = false;
  rebuild();
}

void InvitePage::copy(const QString& text, const char* toastKey) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
  m_.show(L::translate(toastKey));
}

void InvitePage::rebuild() {
  showPanel();
  showCards();
}

// Loading, or the failure of a load, while there is no record to show.
void InvitePage::showPanel() {
  const auto drop = [this] {
    if (!panel_) return;
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
    parts_.retry = nullptr;
  };
  if (info_) {
    drop();
    return;
  }
  if (panel_ && panelError_ == error_ && panelTooLarge_ == tooLarge_) return;
  drop();
  panelError_ = error_;
  panelTooLarge_ = tooLarge_;
  if (tooLarge_) {
    // Asking again brings the same: no retry.
    panel_ = new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("奖励明细过多"),
                           L::translate("奖励明细太大，无法在这里显示。"));
  } else if (error_) {
    panel_ = new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("加载失败"),
                           *error_, L::translate("重试"), [this] { Tasks::spawn(load(true)); });
    parts_.retry = panel_->actionButton();
  } else {
    panel_ = new EmptyCard(QStringLiteral("person.2"), L::translate("正在加载…"),
                           L::translate("请稍候。"));
  }
  body_->insertWidget(0, panel_);
}

// The two cards are made again only when what they show changed; the
// entries go to the list, which redraws only entries that changed.
void InvitePage::showCards() {
  const bool shown = info_.has_value();
  heading_->setVisible(shown);
  if (!shown) {
    noLogs_->hide();
    logCard_->hide();
    return;
  }
  InviteInfo cards = *info_;
  cards.logs.reset();
  if (!columns_ || builtCards_ != cards || builtCreating_ != creating_) {
    // A control of the old cards that has the focus hands it to the control
    // in its place on the new ones (the button a transfer was opened from).
    QWidget* focus = QApplication::focusWidget();
    const FocusMemory::Mark focused = columns_ && TabStops::holds(columns_, focus)
                                          ? FocusMemory::of(columns_, focus)
                                          : FocusMemory::Mark{};
    parts_ = Parts{};
    auto* columns = new QWidget;
    auto* layout = new WeightedColumns({1, 1}, {0, 0}, 16, 0, columns);
    layout->addWidget(commissionCard(*info_));
    layout->addWidget(inviteCard(*info_));
    const int at = columns_ ? body_->indexOf(columns_) : body_->indexOf(heading_);
    body_->insertWidget(at, columns);
    if (!focused.isNull()) {
      // Shown now, and taking the focus before the old cards hide: Qt would
      // pass it on to whatever follows them.
      columns->show();
      FocusMemory::restore(columns, focused);
    }
    if (columns_) {
      body_->removeWidget(columns_);
      columns_->hide();
      columns_->deleteLater();
    }
    columns_ = columns;
    builtCards_ = cards;
    builtCreating_ = creating_;
  }
  const QList<CommissionLog> logs = info_->logs.value_or(QList<CommissionLog>{});
  logs_->setList(logs);
  noLogs_->setVisible(logs.isEmpty());
  logCard_->setVisible(!logs.isEmpty());
}

void InvitePage::buildLogs() {
  heading_ = new TextLabel(L::translate("奖励明细"), 15, QFont::DemiBold, Theme::text);
  heading_->setContentsMargins(2, 4, 0, 0);
  body_->addWidget(heading_);
  noLogs_ = new EmptyCard(QStringLiteral("creditcard"), L::translate("暂无奖励"),
                          L::translate("好友付款后，奖励会显示在这里。"));
  body_->addWidget(noLogs_);
  VirtualGridOf<QWidget, CommissionLog>::Cells cells;
  cells.make = logRow;
  cells.fill = [](QWidget& row, const CommissionLog& entry, qsizetype) { fillLogRow(row, entry); };
  cells.spoken = [](const CommissionLog& entry, qsizetype) {
    VirtualGrid::Spoken spoken;
    spoken.name = QStringList{L::translate("邀请奖励"), logAmount(entry), logDetail(entry)}.join(
        QStringLiteral(", "));
    return spoken;
  };
  // Each row keeps its lines inside a margin, where the focus ring of the
  // current row runs clear of them; the card's own inset is smaller by as
  // much, so the lines sit where they would without.
  VirtualGrid::Shape shape;
  shape.cornerRadius = kLogRowRadius;
  logs_ = new VirtualGridOf<QWidget, CommissionLog>(shape, logKey, std::move(cells));
  logs_->setAccessibleName(L::translate("奖励明细"));
  logCard_ = Card::shopCard(logs_, 22 - kLogRowInset.left(), 18 - kLogRowInset.top());
  body_->addWidget(logCard_);
  heading_->hide();
  noLogs_->hide();
  logCard_->hide();
}

QWidget* InvitePage::stat(const QString& value, const QString& label) {
  // A label longer than its third of the card takes a second line.
  return WalletParts::stack({line(value, 16, QFont::DemiBold, Theme::text), paragraph(label, 12, Theme::secondary)},
                            2);
}

QWidget* InvitePage::commissionCard(const InviteInfo& info) {
  const qint64 available = info.available.value_or(0);
  auto* figures = new QWidget;
  auto* row = new WeightedColumns({1, 1, 1}, {0, 0, 0}, 12, 0, figures);
  row->addWidget(stat(QString::number(info.registered.value_or(0)), L::translate("已邀请")));
  row->addWidget(stat(QString::number(info.rate.value_or(0)) + QLatin1Char('%'), L::translate("佣金比例")));
  row->addWidget(stat(Format::money(info.pending.value_or(0)), L::translate("待确认")));

  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(10);
  // Both actions need at least one cent to move.
  const bool movable = info.available && *info.available >= 1;
  QPointer<InvitePage> self(this);
  AppModel* model = &m_;
  // At the narrowest window the two share half a card.
  parts_.transfer = new StyledButton(L::translate("转入余额"), wrapping(PrimaryButtonStyle{true}), [self, model, available] {
    TransferDialog::open(*model, available, [self, model] { reloadAfterDialog(self, *model); });
  });
  parts_.transfer->setEnabled(movable);
  buttonRow->addWidget(parts_.transfer, 1);
  if (info.withdraw_open.value_or(false)) {
    const QStringList methods = info.withdraw_methods.value_or(QList<QString>{});
    parts_.withdraw = new StyledButton(L::translate("申请提现"), wrapping(ShopSecondaryStyle{40}), [self, model, methods] {
      WithdrawDialog::open(*model, methods, [self, model] { reloadAfterDialog(self, *model); });
    });
    parts_.withdraw->setEnabled(movable);
    buttonRow->addWidget(parts_.withdraw, 1);
  }

  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  QWidget* summary =
      WalletParts::stack({line(L::translate("可用佣金"), 12, QFont::Normal, Theme::secondary),
                          line(Format::money(available), 32, QFont::DemiBold, Theme::text),
                          Forms::padded(figures, 16, 18)},
                         0);
  // The figures are no control's: a reader moving by Tab meets them as one stop.
  const auto said = [](const char* label, const QString& value) {
    return L::translate(label) + u' ' + value;
  };
  Accessibility::setNote(
      summary, L::translate("可用佣金"),
      SpokenText::join({Format::money(available),
                        said("已邀请", QString::number(info.registered.value_or(0))),
                        said("佣金比例", QString::number(info.rate.value_or(0)) + QLatin1Char('%')),
                        said("待确认", Format::money(info.pending.value_or(0)))}),
      false);
  stack->addWidget(summary);
  stack->addWidget(buttons);
  stack->addSpacing(12);
  stack->addWidget(paragraph(
      L::translate("好友通过邀请链接注册并付款后，按佣金比例获得奖励；确认后可转入余额或申请提现。"), 12,
      Theme::secondary));
  stack->addStretch(1);
  return Card::shopCard(column, 22, 20);
}

QWidget* InvitePage::inviteCard(const InviteInfo& info) {
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(line(L::translate("邀请好友"), 15, QFont::DemiBold, Theme::text));
  stack->addSpacing(4);
  stack->addWidget(paragraph(L::translate("好友通过你的链接注册，付款后你即可获得奖励。"), 12, Theme::secondary));
  const QString code = info.code.value_or(QString());
  const QString link = info.link.value_or(QString());
  if (code.isEmpty()) {
    stack->addSpacing(16);
    parts_.create = new StyledButton(creating_ ? L::translate("正在生成…") : L::translate("生成邀请码"),
                                     wrapping(PrimaryButtonStyle{true}),
                                     [this] { Tasks::spawn(createCode()); });
    Busy::set(parts_.create, creating_);
    stack->addWidget(parts_.create);
    stack->addStretch(1);
    return Card::shopCard(column, 22, 20);
  }
  auto* frame = new CodeFrame;
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(14, 8, 8, 8);
  // "复制" keeps its focus ring clear of the code.
  row->setSpacing(kCodeToCopy);
  // The label and the code read as one line, the two spaces between them
  // kept as a gap; where the card is too narrow for both beside "复制", the
  // code goes on under the label, and the frame grows with them.
  auto* text = new QWidget;
  auto* flow = new FlowLayout(8, text);
  flow->setLineSpacing(2);
  flow->addWidget(line(L::translate("邀请码"), 13, QFont::Normal, Theme::secondary));
  flow->addWidget(new SelectableText(code, 13, QFont::DemiBold, Theme::text));
  row->addWidget(text, 1, Qt::AlignVCenter);
  parts_.copyCode = new StyledButton(L::translate("复制"), TextButtonStyle{Theme::link},
                                     [this, code] { copy(code, L::key("邀请码已复制")); });
  // The code is no stop of its own: the button that copies it says it.
  Accessibility::describe(parts_.copyCode, SpokenText::join({L::translate("邀请码"), code}));
  row->addWidget(parts_.copyCode, 0, Qt::AlignVCenter);
  stack->addWidget(Forms::padded(frame, 16, 12));
  if (!link.isEmpty()) {
    parts_.copyLink = new StyledButton(L::translate("复制邀请链接"), PrimaryButtonStyle{true},
                                       [this, link] { copy(link, L::key("邀请链接已复制")); });
    Accessibility::describe(parts_.copyLink, link);
    stack->addWidget(parts_.copyLink);
    auto* shown = new SelectableText(link, 11, QFont::Normal, Theme::secondary);
    shown->setMaxLines(2);
    stack->addWidget(Forms::padded(shown, 8, 0));
  }
  stack->addStretch(1);
  return Card::shopCard(column, 22, 20);
}

// A commission row: "邀请奖励" over the detail line, the amount on the right.
QWidget* InvitePage::logRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kLogRowInset);
  auto* detail = line(QString(), 11, QFont::Normal, Theme::secondary);
  detail->setObjectName(QStringLiteral("detail"));
  layout->addWidget(
      WalletParts::stack({line(L::translate("邀请奖励"), 13, QFont::Normal, Theme::text), detail},
                         2),
      1, Qt::AlignVCenter);
  auto* amount = line(QString(), 14, QFont::DemiBold, Theme::good);
  amount->setObjectName(QStringLiteral("amount"));
  layout->addWidget(amount, 0, Qt::AlignVCenter);
  return row;
}

void InvitePage::fillLogRow(QWidget& row, const CommissionLog& entry) {
  row.findChild<TextLabel*>(QStringLiteral("detail"))->setText(logDetail(entry));
  row.findChild<TextLabel*>(QStringLiteral("amount"))->setText(logAmount(entry));
}

QString InvitePage::logDetail(const CommissionLog& entry) {
  return Format::dateTime(entry.created_at.value_or(0)) + QStringLiteral(" · ") +
         L::format("订单 %s", Format::money(entry.order_amount.value_or(0)));
}

QString InvitePage::logAmount(const CommissionLog& entry) {
  return QStringLiteral("+ ") + Format::money(entry.get_amount.value_or(0));
}
