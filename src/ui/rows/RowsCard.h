#pragma once

#include "ui/paint/Card.h"
#include "ui/rows/DividedRows.h"

// A card of rows one under the other, with the hairline between neighbours
// (the settings cards, lists of rules).
class RowsCard : public Card {
  Q_OBJECT

 public:
  explicit RowsCard(QWidget* parent = nullptr);

  // Adds a row; returns the hairline above it (none above the first).
  CardDivider* add(QWidget* row);
  // Shows or hides a row; its hairline comes and goes with it.
  void setRowVisible(QWidget* row, bool visible);

 private:
  DividedRows rows_;
};
