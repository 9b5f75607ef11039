#include "support/TicketStatusChip.h"

#include "base/Theme.h"
#include "support/TicketText.h"

namespace {

Paint::Color colourOf(const Ticket& ticket) {
  if (TicketText::closed(ticket)) return Theme::secondary;
  if (TicketText::replied(ticket)) return Theme::good;
  return Theme::warning;
}

}  // namespace

TicketStatusChip::TicketStatusChip(const Ticket& ticket, QWidget* parent)
    : LookChip(TicketText::status(ticket), colourOf(ticket), parent) {}

void TicketStatusChip::setTicket(const Ticket& ticket) {
  setText(TicketText::status(ticket));
  setColor(colourOf(ticket));
}
