/*
 * Builds the card's widgets once and refills them in place. The constructor lays out the summary
 * button and the action row with empty texts, then setTicket writes the first ticket by the same
 * path as each later one. The buttons read id_ at the moment of the click, so a refilled card acts
 * on the ticket it shows now.
 */
#include "support/TicketCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "support/TicketStatusChip.h"
#include "support/TicketText.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/Busy.h"
#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 16;

// The upper part of the card as a button; its hover fill keeps to the card's
// rounded corners. No Tab stop of its own: the list's current card is the
// stop, and Return there opens the ticket as a click here does.
class SummaryButton : public HoverButton {
 public:
  SummaryButton(std::function<void()> action, QWidget* card) : HoverButton(std::move(action)) {
    setFocusPolicy(Qt::NoFocus);
    // The card's rectangle is moved into the button's coordinates and cut to the button: the fill
    // is rounded where it reaches the card's corners and straight along the edge above the
    // divider.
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

TicketCard::TicketCard(const Ticket& ticket, bool closing, Action open, Action close,
                       QWidget* parent)
    : Card(kRadius, parent), onOpen_(std::move(open)), onClose_(std::move(close)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QVBoxLayout* stack = body();
  stack->setSpacing(0);
  stack->addWidget(summary());

  stack->addWidget(Forms::padded(new CardDivider, {20, 0, 20, 4}));
  stack->addWidget(actions());

  // Opened by the pointer or the menu key; at the card's own point either way.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The card is the menu's parent, so without delete-on-close each opening would leave another
    // menu behind until the card itself goes.
    QMenu* menu = makeMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(at));
  });
  // Comes last because it writes to the chip, labels and buttons that summary() and actions()
  // create.
  setTicket(ticket, closing);
}

QWidget* TicketCard::summary() {
  auto* button = new SummaryButton([this] { onOpen_(id_); }, this);
  open_ = button;
  auto* column = new QVBoxLayout(button);
  column->setContentsMargins(20, 18, 20, 12);
  column->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  chip_ = new TicketStatusChip(Ticket{});
  top->addWidget(chip_);
  top->addStretch(1);
  time_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  top->addWidget(time_);
  column->addLayout(top);

  column->addSpacing(12);
  subject_ = new TextLabel(QString(), 15, QFont::DemiBold, Theme::text);
  subject_->setMode(TextLabel::Mode::wrap);
  subject_->setMaximumLines(2);
  column->addWidget(subject_);
  column->addSpacing(6);

  preview_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  previewBox_ = Forms::padded(preview_, 0, 6);
  column->addWidget(previewBox_);
  priority_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  column->addWidget(priority_);
  button->adopt();
  return button;
}

QWidget* TicketCard::actions() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 0, 14, 6);
  row->setSpacing(0);
  close_ = new StyledButton(L::translate(QStringLiteral("关闭工单")),
                            TextButtonStyle{Theme::secondary}, [this] { onClose_(id_); });
  row->addWidget(close_);
  row->addStretch(1);
  details_ = new StyledButton(L::translate(QStringLiteral("查看详情")) + QStringLiteral(" ›"),
                              TextButtonStyle{Theme::link}, [this] { onOpen_(id_); });
  row->addWidget(details_);
  return box;
}

void TicketCard::setTicket(const Ticket& ticket, bool closing) {
  id_ = ticket.id;
  closed_ = TicketText::closed(ticket);
  chip_->setTicket(ticket);
  time_->setText(Format::shortDate(ticket.updated_at));
  subject_->setText(TicketText::subject(ticket.subject));
  const std::optional<QString> preview = TicketText::preview(ticket);
  previewShown_ = preview.has_value();
  preview_->setText(preview.value_or(QString()));
  // Hiding the wrapper rather than the label takes the padding away too, so a card without a
  // preview leaves no gap.
  previewBox_->setVisible(previewShown_);
  priority_->setText(TicketText::priority(ticket.level));
  open_->setAccessibleName(spokenName(ticket));
  close_->setVisible(!closed_);
  // Set on each refill, or the card would keep the busy look of the ticket it showed before.
  setClosing(closing);
}

// Uses the same text helpers as the visible labels, so both give the same subject, priority and
// time; the preview is left out.
QString TicketCard::spokenName(const Ticket& ticket) {
  return SpokenText::join({TicketText::subject(ticket.subject), TicketText::status(ticket),
                           TicketText::priority(ticket.level),
                           Format::shortDate(ticket.updated_at)});
}

// The button changes at once, while the flag waits for the next makeMenu(). A menu already open
// keeps the state it was built with.
void TicketCard::setClosing(bool closing) {
  closing_ = closing;
  Busy::set(close_, closing);
}

// The id and both callbacks are copied into the entries, because the card can be refilled while
// the menu is open. Opened on ticket 7 and refilled with 9, the menu still closes 7, where the
// card's own button would close 9.
QMenu* TicketCard::makeMenu() {
  auto* menu = new ThemedMenu(this);
  const qint64 id = id_;
  const Action open = onOpen_;
  const Action closeTicket = onClose_;
  menu->addAction(new ClosureMenuItem(
      L::translate(QStringLiteral("查看详情")), [open, id] { open(id); }, menu));
  if (!closed_) {
    menu->addSeparator();
    auto* close = new ClosureMenuItem(
        L::translate(QStringLiteral("关闭工单")), [closeTicket, id] { closeTicket(id); }, menu);
    // Nothing asks again before the ticket is closed: its colour is the warning.
    ThemedMenu::markDestructive(close);
    close->setEnabled(!closing_);
    menu->addAction(close);
  }
  return menu;
}
