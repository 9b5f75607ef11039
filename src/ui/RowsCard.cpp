/*
 * Stacks rows in a card with a divider before each; the first gets none and returns null.
 */
#include "ui/RowsCard.h"

#include "ui/Dividers.h"

#include <QVBoxLayout>

RowsCard::RowsCard(QWidget* parent) : Card(16, parent) {}

CardDivider* RowsCard::add(QWidget* row) {
  CardDivider* divider = nullptr;
  if (body()->count() > 0) {
    divider = new CardDivider;
    body()->addWidget(divider);
  }
  body()->addWidget(row);
  return divider;
}
