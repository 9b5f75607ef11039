#pragma once

#include "core/ActivityModels.h"
#include "ui/Card.h"

#include <functional>

class HoverButton;
class QMenu;
class StyledButton;
class TextLabel;

// The card of one ticket in the ticket list: a button over the upper part
// (state chip, time, subject, preview, priority) that opens the conversation,
// and a row with "关闭工单" (not for a closed ticket) and "查看详情 ›". Its
// context menu offers the same two actions. It shows the ticket it is given
// and calls back; the list owns the state.
class TicketCard : public Card {
  Q_OBJECT

 public:
  TicketCard(const Ticket& ticket, bool closing, std::function<void()> open,
             std::function<void()> close, QWidget* parent = nullptr);

  qint64 id() const { return id_; }
  // While a close request of this ticket runs, its close actions are disabled.
  void setClosing(bool closing);

  HoverButton* openButton() const { return open_; }
  // Null for a closed ticket.
  StyledButton* closeButton() const { return close_; }
  StyledButton* detailsButton() const { return details_; }
  TextLabel* subjectLabel() const { return subject_; }
  // Null when the ticket has no preview to show.
  TextLabel* previewLabel() const { return preview_; }
  TextLabel* priorityLabel() const { return priority_; }
  TextLabel* timeLabel() const { return time_; }

  // The context menu as it opens now (the caller owns it).
  QMenu* makeMenu();

 private:
  QWidget* summary(const Ticket& ticket);
  QWidget* actions(bool closed);

  qint64 id_;
  bool closing_;
  std::function<void()> onOpen_;
  std::function<void()> onClose_;
  HoverButton* open_ = nullptr;
  StyledButton* close_ = nullptr;
  StyledButton* details_ = nullptr;
  TextLabel* subject_ = nullptr;
  TextLabel* preview_ = nullptr;
  TextLabel* priority_ = nullptr;
  TextLabel* time_ = nullptr;
};
