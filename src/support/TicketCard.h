#pragma once

#include "core/SupportModels.h"
#include "ui/paint/Card.h"

#include <functional>

class HoverButton;
class QMenu;
class StyledButton;
class TextLabel;
class TicketStatusChip;

// The card of one ticket in the ticket list: a button over the upper part
// (state chip, time, subject, preview, priority) that opens the conversation,
// and a row with "关闭工单" (not for a closed ticket) and "查看详情 ›". Its
// context menu offers the same two actions. It shows the ticket it is given
// and calls back with its id; the list owns the state, and fills one card
// with ticket after ticket as they scroll by.
class TicketCard : public Card {
  Q_OBJECT

 public:
  using Action = std::function<void(qint64 id)>;

  TicketCard(const Ticket& ticket, bool closing, Action open, Action close,
             QWidget* parent = nullptr);

  qint64 id() const { return id_; }
  // Another ticket, or a newer copy of the same one.
  void setTicket(const Ticket& ticket, bool closing);
  // While a close request of this ticket runs, its close actions are disabled.
  void setClosing(bool closing);

  HoverButton* openButton() const { return open_; }
  // What a screen reader hears of a ticket: subject, status, priority, time.
  static QString spokenName(const Ticket& ticket);
  // Null for a closed ticket.
  StyledButton* closeButton() const { return closed_ ? nullptr : close_; }
  StyledButton* detailsButton() const { return details_; }
  TextLabel* subjectLabel() const { return subject_; }
  // Null when the ticket has no preview to show.
  TextLabel* previewLabel() const { return previewShown_ ? preview_ : nullptr; }
  TextLabel* priorityLabel() const { return priority_; }
  TextLabel* timeLabel() const { return time_; }

  // The context menu as it opens now (the caller owns it).
  QMenu* makeMenu();

 private:
  QWidget* summary();
  QWidget* actions();

  qint64 id_ = 0;
  bool closed_ = false;
  bool closing_ = false;
  bool previewShown_ = false;
  Action onOpen_;
  Action onClose_;
  TicketStatusChip* chip_ = nullptr;
  QWidget* previewBox_ = nullptr;
  HoverButton* open_ = nullptr;
  StyledButton* close_ = nullptr;
  StyledButton* details_ = nullptr;
  TextLabel* subject_ = nullptr;
  TextLabel* preview_ = nullptr;
  TextLabel* priority_ = nullptr;
  TextLabel* time_ = nullptr;
};
