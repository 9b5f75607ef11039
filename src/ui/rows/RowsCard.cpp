/*
 * Passes rows on to a DividedRows built on the card's body().
 */
#include "ui/rows/RowsCard.h"

RowsCard::RowsCard(QWidget* parent) : Card(16, parent), rows_(body()) {}

CardDivider* RowsCard::add(QWidget* row) {
  return rows_.add(row);
}

void RowsCard::setRowVisible(QWidget* row, bool visible) {
  rows_.setRowVisible(row, visible);
}
