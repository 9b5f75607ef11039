#include "support/TicketsPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "support/NewTicketDialog.h"
#include "support/TicketCard.h"
#include "support/TicketChat.h"
#include "support/TicketText.h"
#include "ui/AdaptiveGrid.h"
#include "ui/ContentSlot.h"
#include "ui/EmptyCard.h"
#include "ui/Forms.h"
#include "ui/Headers.h"
#include "ui/PageScaffold.h"
#include "ui/StyledButton.h"
#include "ui/TextLabel.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint64 kRefreshMs = 30'000;
constexpr double kCellMinWidth = 300;
constexpr double kGap = 14;

const QString kKey = QStringLiteral("tickets");

bool anyOpen(const QList<Ticket>& tickets) {
  return std::any_of(tickets.begin(), tickets.end(),
                     [](const Ticket& ticket) { return !TicketText::closed(ticket); });
}

}  // namespace

TicketsPage::TicketsPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("TicketsPage"));
  create_ = new StyledButton(L::translate(QStringLiteral("提交工单")), PrimaryButtonStyle{false},
                             [this] { Tasks::spawn(create()); });
  create_->setFixedHeight(36);
  auto* header =
      new LookSubHeader(m_, L::translate(QStringLiteral("我的工单")),
                        L::translate(QStringLiteral("问题与进度，都在这里跟进")), true, create_);

  content_ = new ContentSlot;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageScaffold(std::nullopt, header, content_));
  render();
}

TicketsPage::~TicketsPage() = default;

QList<TicketCard*> TicketsPage::cards() const {
  QList<TicketCard*> out;
  if (view_ != View::list) return out;
  for (const Ticket& ticket : builtTickets_) {
    if (TicketCard* card = cards_.value(ticket.id)) out.append(card);
  }
  return out;
}

// --- Timer -------------------------------------------------------------------------------

void TicketsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Tasks::spawn(load(true));
  QPointer<TicketsPage> self(this);
  timer_ = m_.clock().repeat(kRefreshMs, [self] {
    if (self) Tasks::spawn(self->load(true));
  });
}

void TicketsPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.reset();
}

// --- Actions -----------------------------------------------------------------------------

QCoro::Task<> TicketsPage::load(bool force) {
  // A conversation closed by the end of the sign-in asks for nothing more.
  if (m_.phase() != AppModel::Phase::main) co_return;
  QPointer<TicketsPage> self(this);
  std::function<void(const QList<Ticket>&)> present = [self](const QList<Ticket>& tickets) {
    if (self) self->showTickets(tickets);
  };
  const PageLoad outcome = co_await m_.loadPage<QList<Ticket>>(
      kKey, CoreClient::tickets(), Freshness::tickets(), force, present);
  if (!self) co_return;
  if (outcome.fresh || outcome.loaded) {
    error_.reset();
  } else if (outcome.error && !tickets_) {
    // Once a list is shown, later failures stay silent.
    error_ = outcome.error;
  }
  render();
}

QCoro::Task<> TicketsPage::create() {
  QPointer<TicketsPage> self(this);
  const quint64 generation = m_.signInGeneration();
  if (!tickets_) {
    // Asked here so that an open ticket is found also before the first load
    // answered; the cache is the loads' to write.
    std::optional<QList<Ticket>> answer;
    bool fetched = false;
    try {
      answer = co_await m_.core.live(CoreClient::tickets());
      fetched = true;
    } catch (...) {
      // The dialog opens anyway; the core decides on the new ticket.
    }
    if (!self || m_.signInGeneration() != generation) co_return;
    if (fetched) showTickets(answer.value_or(QList<Ticket>{}));
  }
  if (tickets_ && anyOpen(*tickets_)) {
    m_.show(L::translate(QStringLiteral("存在未关闭的工单，请在原工单中跟进或先关闭它")));
    co_return;
  }
  AppModel* model = &m_;
  m_.showDialog(
      [model, self] {
        return new NewTicketDialog(*model, [self] {
          if (self) self->reloadSoon();
        });
      },
      480, false);
}

QCoro::Task<> TicketsPage::close(qint64 id) {
  if (closing_.contains(id)) co_return;
  closing_.insert(id);
  render();
  QPointer<TicketsPage> self(this);
  QPointer<AppModel> model(&m_);
  const bool closed = co_await m_.call(m_.core.closeTicket(id));
  if (closed && model) model->show(L::translate(QStringLiteral("工单已关闭")));
  if (!self) co_return;
  closing_.remove(id);
  render();
  co_await load(true);
}

void TicketsPage::openChat(qint64 id) {
  QPointer<TicketsPage> self(this);
  AppModel* model = &m_;
  m_.showDialog(
      [model, id, self] {
        return new TicketChat(*model, id, [self] {
          if (self) self->reloadSoon();
        });
      },
      600, false);
}

void TicketsPage::reloadSoon() {
  // One turn later: a dialog that went with the end of the sign-in finds the
  // sign-in over by then, and nothing is asked.
  QTimer::singleShot(0, this, [this] { Tasks::spawn(load(true)); });
}

// --- Drawing -----------------------------------------------------------------------------

void TicketsPage::showTickets(const QList<Ticket>& tickets) {
  tickets_ = tickets;
  render();
}

void TicketsPage::render() {
  View view = View::list;
  if (!tickets_) {
    view = error_ ? View::failed : View::loading;
  } else if (tickets_->isEmpty()) {
    view = View::empty;
  }
  const QString errorText = error_.value_or(QString());
  const bool same = view == view_ && content_->view() &&
                    (view != View::list || builtTickets_ == *tickets_) &&
                    (view != View::failed || builtError_ == errorText);
  if (same) {
    for (TicketCard* card : std::as_const(cards_)) card->setClosing(closing_.contains(card->id()));
    return;
  }

  QWidget* next = nullptr;
  panel_ = nullptr;
  count_ = nullptr;
  cards_.clear();
  switch (view) {
    case View::none:
    case View::loading:
      next = panel_ =
          new LookEmpty(QStringLiteral("headphones"), L::translate(QStringLiteral("正在加载工单…")),
                        L::translate(QStringLiteral("请稍候。")));
      break;
    case View::failed: {
      QPointer<TicketsPage> self(this);
      next = panel_ = new LookEmpty(QStringLiteral("exclamationmark.triangle"),
                                    L::translate(QStringLiteral("工单加载失败")), errorText,
                                    L::translate(QStringLiteral("重试")), [self] {
                                      if (self) Tasks::spawn(self->load(false));
                                    });
      break;
    }
    case View::empty:
      next = panel_ = new LookEmpty(
          QStringLiteral("headphones"), L::translate(QStringLiteral("还没有工单")),
          L::translate(
              QStringLiteral("订单、账号或连接问题都可以提交。同一时间可有一张未解决工单。")));
      break;
    case View::list:
      next = listView(*tickets_);
      break;
  }
  view_ = view;
  builtTickets_ = tickets_.value_or(QList<Ticket>{});
  builtError_ = errorText;
  content_->setView(next);
}

QWidget* TicketsPage::listView(const QList<Ticket>& tickets) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const qsizetype open = std::count_if(tickets.begin(), tickets.end(), [](const Ticket& ticket) {
    return !TicketText::closed(ticket);
  });
  const QString line = open > 0
                           ? L::format(QStringLiteral("%d 个问题处理中"), open)
                           : L::format(QStringLiteral("%d 个工单 · 全部已关闭"), tickets.size());
  count_ = new TextLabel(line, 12, QFont::Normal, Theme::secondary);
  column->addWidget(Forms::padded(count_, {2, 0, 0, 12}));

  auto* grid = new QWidget;
  auto* cells = new AdaptiveGrid(kCellMinWidth, kGap, grid);
  QPointer<TicketsPage> self(this);
  for (const Ticket& ticket : tickets) {
    const qint64 id = ticket.id;
    auto* card = new TicketCard(
        ticket, closing_.contains(id),
        [self, id] {
          if (self) self->openChat(id);
        },
        [self, id] {
          if (self) Tasks::spawn(self->close(id));
        });
    cells->addWidget(card);
    cards_.insert(id, card);
  }
  column->addWidget(grid);
  column->addStretch(1);
  return list;
}
