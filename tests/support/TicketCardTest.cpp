#include "support/TicketCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "support/TicketText.h"
#include "ui/access/SpokenText.h"

#include <gtest/gtest.h>

namespace {

// A card is read as its subject, state, priority and date; a subject of a
// megabyte is said as about what the card shows of it, and the short fields
// after it are still said.
TEST(TicketCard, AMegabyteSubjectStillLetsTheStatePriorityAndDateBeSaid) {
  L::apply(QStringLiteral("en"));
  Ticket ticket;
  ticket.id = 7;
  ticket.subject = QString(1 << 20, QLatin1Char('x'));
  ticket.level = 2;
  ticket.replied = true;
  ticket.updated_at = 1'700'000'000;
  const QString said = TicketCard::spokenName(ticket);
  const QString tail = QStringList{TicketText::status(ticket), TicketText::priority(ticket.level),
                                   Format::shortDate(ticket.updated_at)}
                           .join(SpokenText::separator());
  EXPECT_TRUE(said.endsWith(tail)) << said.right(80).toStdString();
  EXPECT_LE(said.size(), SpokenText::kPartLength + 1 + tail.size() + 2);
  L::apply(QStringLiteral("zh"));
}

}  // namespace
