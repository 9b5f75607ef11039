#pragma once

#include <QList>

class CardDivider;
class QVBoxLayout;
class QWidget;

// Rows one under the other in a layout, with a hairline (CardDivider) above
// every shown row but the first shown one, so that a row hidden through
// setRowVisible takes its hairline along. The rows of a card (RowsCard) and of
// a grouped form (FormSection) are laid out by it.
class DividedRows {
 public:
  explicit DividedRows(QVBoxLayout* layout);

  // Adds a row; returns the hairline above it (none above the first).
  CardDivider* add(QWidget* row);
  void setRowVisible(QWidget* row, bool visible);

 private:
  void placeDividers();

  QVBoxLayout* layout_;
  QList<QWidget*> rows_;
  QList<CardDivider*> dividers_;  // the one above each row; none above the first
};
