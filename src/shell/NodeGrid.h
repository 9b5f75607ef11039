#pragma once

#include "shell/NodeRow.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppModel;

// The two-column grid of node cells inside the node list's scroll area. It
// is as tall as all its cells, but holds row widgets only for the cells in
// sight: a list of twenty thousand nodes costs what the visible ones cost, and
// a refreshed list refills those widgets in place. Cells are made on demand.
//
// The grid is one stop of the Tab chain: the arrow keys then move a current
// cell (scrolled into sight) and Space or Return chooses its node. The row
// that shows the current cell draws the focus ring.
class NodeGrid : public QWidget {
  Q_OBJECT

 public:
  using CellAt = std::function<NodeRow::Data(qsizetype index)>;

  explicit NodeGrid(AppModel& m, QWidget* parent = nullptr);

  // The grid now shows `count` cells; cellAt makes the one at an index.
  void setCells(qsizetype count, CellAt cellAt);

  qsizetype cellCount() const { return count_; }
  // Where a cell lies in the grid: cell i is in row i / 2, column i % 2.
  QRect cellRect(qsizetype index) const;
  // The row widgets in use, in cell order, and the index of the first.
  QList<NodeRow*> shownRows() const;

  QSize sizeHint() const override;

  // The cell the keyboard is on, -1 for none.
  qsizetype current() const { return current_; }
  void setCurrent(qsizetype index);
  // Whether the row showing cell `index` draws the focus ring.
  bool ringAt(qsizetype index) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Fills and places one widget per cell in sight, one row more on either
  // side, and hides the rest.
  void placeRows();
  // Marks the row under the pointer as hovered and no other: scrolling moves
  // the cells, and another cell now lies under a pointer that stayed put.
  void followPointer();
  // Moves the current cell by `step` cells, held to the grid's ends.
  void step(qsizetype step);
  // The number of cells that fill the viewport's height.
  qsizetype pageCells() const;

  AppModel& m_;
  qsizetype count_ = 0;
  CellAt cellAt_;
  QList<NodeRow*> pool_;
  qsizetype first_ = 0;
  qsizetype shown_ = 0;
  qsizetype current_ = -1;
};
