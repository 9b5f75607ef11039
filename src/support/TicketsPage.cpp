#include "support/TicketsPage.h"

#include "base/L.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "support/NewTicketDialog.h"
#include "support/TicketCard.h"
#include "support/TicketChat.h"
#include "support/TicketText.h"
#include "ui/controls/StyledButton.h"
#include "ui/lists/ListFrame.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kRefreshMs = 30'000;
constexpr double kCellMinWidth = 300;
constexpr double kGap = 14;

const QString kKey = QStringLiteral("tickets");

constexpr ListFrame::Panels kPanels{
    "headphones",
    L::key("正在加载工单…"),
    L::key("工单加载失败"),
    L::key("还没有工单"),
    L::key("订单、账号或连接问题都可以提交。同一时间可有一张未解决工单。"),
    L::key("工单过多"),
    L::key("工单列表太大，无法在这里显示。")};

bool anyOpen(const QList<Ticket>& tickets) {
  return std::any_of(tickets.begin(), tickets.end(),
                     [](const Ticket& ticket) { return !TicketText::closed(ticket); });
}

bool blank(const std::optional<QString>& text) {
  if (!text) return true;
  return std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.isSpace(); });
}

// What a card's height depends on: a preview line, and a subject on one line
// or two. A subject longer than a short line is likely to take two; the cards
// in sight are measured anyway.
VirtualGrid::HeightClass heightClass(const Ticket& ticket) {
  constexpr qsizetype kShortSubject = 18;
  const qsizetype length = ticket.subject ? ticket.subject->size() : 0;
  return {(blank(ticket.preview) ? 0 : 2) + (length > kShortSubject ? 1 : 0), false};
}

// As many columns of cards at least 300 wide as fit, 14 apart; each card as
// tall as its content, at the top of its row.
VirtualGrid::Shape cardShape() {
  VirtualGrid::Shape shape;
  shape.minCellWidth = kCellMinWidth;
  shape.maxColumns = std::numeric_limits<int>::max();
  shape.columnSpacing = kGap;
  shape.rowSpacing = int(kGap);
  shape.cornerRadius = 16;
  return shape;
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

  buildList();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageScaffold(std::nullopt, header, frame_));
  render();
}

TicketsPage::~TicketsPage() = default;

LookEmpty* TicketsPage::panel() const {
  return qobject_cast<LookEmpty*>(frame_->panel());
}

TextLabel* TicketsPage::countLine() const {
  return frame_->countLine();
}

QList<TicketCard*> TicketsPage::cards() const {
  if (!frame_->showsList()) return {};
  return grid_->shownCells();
}

// --- Timer -------------------------------------------------------------------------------

void TicketsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Tasks::spawn(load(true));
  QPointer<TicketsPage> self(this);
  timer_ = m_.clock().repeat(kRefreshMs, [self] {
    if (self) Tasks::spawn(self->load(true, true));
  });
}

void TicketsPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.reset();
}

// --- Actions -----------------------------------------------------------------------------

QCoro::Task<> TicketsPage::load(bool force, bool timed) {
  // A conversation closed by the end of the sign-in asks for nothing more.
  if (m_.phase() != AppModel::Phase::main) co_return;
  QPointer<TicketsPage> self(this);
  std::function<void(const QList<Ticket>&)> present = [self](const QList<Ticket>& tickets) {
    if (self) self->showTickets(tickets);
  };
  PageLoadOptions options;
  options.timed = timed;
  const PageLoad outcome = co_await m_.loadPage<QList<Ticket>>(
      kKey, CoreClient::tickets(), Freshness::tickets(), force, present, options);
  if (!self) co_return;
  tooLarge_ = outcome.tooLarge;
  if (tooLarge_) {
    // No rows are shown as the core's.
    error_.reset();
    releaseOffMain(std::exchange(tickets_, std::nullopt));
  } else if (outcome.fresh || outcome.loaded) {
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
  // A list too large to read says nothing of an open ticket: the core decides.
  if (!tickets_ && !tooLarge_) {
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
  const auto showClosing = [this, id] {
    if (TicketCard* card = grid_->cellOf(id)) card->setClosing(closing_.contains(id));
  };
  showClosing();
  QPointer<TicketsPage> self(this);
  QPointer<AppModel> model(&m_);
  const quint64 generation = m_.signInGeneration();
  const bool closed = co_await m_.call(m_.core.closeTicket(id));
  // An answer for a sign-in that has ended since says nothing to this one.
  if (!model || model->signInGeneration() != generation) co_return;
  if (closed) model->show(L::translate(QStringLiteral("工单已关闭")));
  if (!self) co_return;
  closing_.remove(id);
  showClosing();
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
  if (tickets_ && !tickets_->isEmpty()) {
    showList();
    return;
  }
  grid_->setList({});
  frame_->showPanel(ListFrame::panelFor(kPanels, {tickets_.has_value(), error_, tooLarge_}));
}

// The count line and the cards; an unchanged list repaints nothing.
void TicketsPage::showList() {
  const QList<Ticket>& tickets = *tickets_;
  const qsizetype open = std::count_if(tickets.begin(), tickets.end(), [](const Ticket& ticket) {
    return !TicketText::closed(ticket);
  });
  frame_->showList(open > 0 ? L::format(QStringLiteral("%d 个问题处理中"), open)
                            : L::format(QStringLiteral("%d 个工单 · 全部已关闭"), tickets.size()));
  grid_->setList(tickets);
}

void TicketsPage::buildList() {
  VirtualGridOf<TicketCard, Ticket>::Cells cells;
  cells.make = [this] { return makeCard(); };
  cells.fill = [this](TicketCard& card, const Ticket& ticket, qsizetype) {
    card.setTicket(ticket, closing_.contains(ticket.id));
  };
  cells.heightClass = heightClass;
  cells.activate = [this](const Ticket& ticket, qsizetype) { openChat(ticket.id); };
  // Subject, status, priority and time; the last message follows as the description.
  cells.spoken = [](const Ticket& ticket, qsizetype) {
    VirtualGrid::Spoken spoken;
    spoken.name = TicketCard::spokenName(ticket);
    spoken.description = TicketText::preview(ticket).value_or(QString());
    return spoken;
  };
  grid_ = new VirtualGridOf<TicketCard, Ticket>(
      cardShape(), [](const Ticket& ticket) { return ticket.id; }, std::move(cells));
  grid_->setAccessibleName(L::translate(QStringLiteral("我的工单")));
  QPointer<TicketsPage> self(this);
  frame_ = new ListFrame(grid_, ListFrame::Count::line, [self](const ListFrame::Panel& panel) {
    return new LookEmpty(panel.icon, panel.title, panel.text, panel.action, [self] {
      if (self) Tasks::spawn(self->load(false));
    });
  });
}

TicketCard* TicketsPage::makeCard() {
  QPointer<TicketsPage> self(this);
  return new TicketCard(
      Ticket{}, false,
      [self](qint64 id) {
        if (self) self->openChat(id);
      },
      [self](qint64 id) {
        if (self) Tasks::spawn(self->close(id));
      });
}
