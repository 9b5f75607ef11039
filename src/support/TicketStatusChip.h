#pragma once

#include "core/SupportModels.h"
#include "ui/controls/Chip.h"

// The state of a ticket as a chip: "已关闭" in the secondary colour, else
// "已回复" in the success colour, else "待回复" in the waiting colour.
class TicketStatusChip : public LookChip {
  Q_OBJECT

 public:
  explicit TicketStatusChip(const Ticket& ticket, QWidget* parent = nullptr);

  void setTicket(const Ticket& ticket);
};
