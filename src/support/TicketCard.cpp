#include "support/TicketCard.h"

#include "base/ActivityFormat.h"
#include "base/L.h"
#include "base/Theme.h"
#include "support/TicketStatusChip.h"
#include "support/TicketText.h"
#include "ui/ClosureMenuItem.h"
#include "ui/Dividers.h"
#include "ui/Forms.h"
#include "ui/HoverButton.h"
#include "ui/Paint.h"
#include "ui/StyledButton.h"
#include "ui/TextLabel.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 16;

// The upper part of the card as a button; its hover fill keeps to the card's
// rounded corners.
class SummaryButton : public HoverButton {
 public:
  SummaryButton(std::function<void()> action, QWidget* card) : HoverButton(std::move(action)) {
    setHoverShape([this, card] {
      const QRectF cardRect(mapFrom(card, QPoint(0, 0)), QSizeF(card->size()));
      QPainterPath inside;
      inside.addRect(rect());
      return Paint::rounded(cardRect, kRadius).intersected(inside);
    });
  }
  void adopt() { adoptChildren(); }
};

}  // namespace

TicketCard::TicketCard(const Ticket& ticket, bool closing, std::function<void()> open,
                       std::function<void()> close, QWidget* parent)
    : Card(kRadius, parent),
      id_(ticket.id),
      closing_(closing),
      onOpen_(std::move(open)),
      onClose_(std::move(close)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QVBoxLayout* stack = body();
  stack->setSpacing(0);
  stack->addWidget(summary(ticket));

  stack->addWidget(Forms::padded(new CardDivider, {20, 0, 20, 4}));
  stack->addWidget(actions(TicketText::closed(ticket)));

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this] {
    QMenu* menu = makeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
  });
  setClosing(closing);
}

QWidget* TicketCard::summary(const Ticket& ticket) {
  auto* button = new SummaryButton([this] { onOpen_(); }, this);
  open_ = button;
  auto* column = new QVBoxLayout(button);
  column->setContentsMargins(20, 18, 20, 12);
  column->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addWidget(new TicketStatusChip(ticket));
  top->addStretch(1);
  time_ = new TextLabel(ActivityFormat::shortDate(ticket.updated_at), 12, QFont::Normal,
                        Theme::secondary);
  top->addWidget(time_);
  column->addLayout(top);

  column->addSpacing(12);
  subject_ = new TextLabel(TicketText::subject(ticket.subject), 15, QFont::DemiBold, Theme::text);
  subject_->setMode(TextLabel::Mode::wrap);
  subject_->setMaximumLines(2);
  column->addWidget(subject_);
  column->addSpacing(6);

  if (const std::optional<QString> preview = TicketText::preview(ticket)) {
    preview_ = new TextLabel(*preview, 12, QFont::Normal, Theme::secondary);
    column->addWidget(preview_);
    column->addSpacing(6);
  }
  priority_ =
      new TextLabel(TicketText::priority(ticket.level), 12, QFont::Normal, Theme::secondary);
  column->addWidget(priority_);
  button->adopt();
  return button;
}

QWidget* TicketCard::actions(bool closed) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 0, 14, 6);
  row->setSpacing(0);
  if (!closed) {
    close_ = new StyledButton(L::translate(QStringLiteral("关闭工单")),
                              TextButtonStyle{Theme::secondary}, [this] { onClose_(); });
    row->addWidget(close_);
  }
  row->addStretch(1);
  details_ = new StyledButton(L::translate(QStringLiteral("查看详情")) + QStringLiteral(" ›"),
                              TextButtonStyle{Theme::link}, [this] { onOpen_(); });
  row->addWidget(details_);
  return box;
}

void TicketCard::setClosing(bool closing) {
  closing_ = closing;
  if (close_) close_->setEnabled(!closing);
}

QMenu* TicketCard::makeMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(new ClosureMenuItem(L::translate(QStringLiteral("查看详情")), onOpen_, menu));
  if (close_) {
    menu->addSeparator();
    auto* close = new ClosureMenuItem(L::translate(QStringLiteral("关闭工单")), onClose_, menu);
    close->setEnabled(!closing_);
    menu->addAction(close);
  }
  return menu;
}
