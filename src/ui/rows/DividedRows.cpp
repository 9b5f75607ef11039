/*
 * Keeps two parallel lists, where entry i of one is the divider above row i of the other, and
 * works out every divider's visibility again after each addition or setRowVisible.
 */
#include "ui/rows/DividedRows.h"

#include "ui/rows/Dividers.h"

#include <QVBoxLayout>

DividedRows::DividedRows(QVBoxLayout* layout) : layout_(layout) {}

CardDivider* DividedRows::add(QWidget* row) {
  CardDivider* divider = nullptr;
  if (!rows_.isEmpty()) {
    divider = new CardDivider;
    layout_->addWidget(divider);
  }
  dividers_.append(divider);
  rows_.append(row);
  layout_->addWidget(row);
  placeDividers();
  return divider;
}

void DividedRows::setRowVisible(QWidget* row, bool visible) {
  row->setVisible(visible);
  placeDividers();
}

void DividedRows::placeDividers() {
  bool first = true;
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    // isHidden, unlike isVisible, does not depend on the parents being on screen. With row 0
    // hidden, row 1 becomes the first and loses its divider.
    const bool shown = !rows_[i]->isHidden();
    if (dividers_[i]) dividers_[i]->setVisible(shown && !first);
    if (shown) first = false;
  }
}
