#pragma once

#include "core/ControlModels.h"
#include "shell/NodeRow.h"
#include "ui/lists/VirtualGridOf.h"

#include <QList>

#include <functional>
#include <optional>

class AppModel;

// The two-column grid of node cells inside the node list's scroll area, on
// the shared virtualised grid: the automatic choice first, then the nodes in
// the core's order, known by tag. Every cell is one row high, measured once
// per width, so twenty thousand nodes cost what the cells in sight cost. The
// core orders the list, so a reload keeps the view and the current cell at
// their place. Space or Return chooses the current cell's node; the keyboard
// starts on the chosen node when it is in sight. A screen reader hears each
// node's name, region, protocol and latency, and whether it is chosen; a new
// choice is a selection event.
class NodeGrid : public VirtualGridOf<NodeRow, NodeMeta> {
  Q_OBJECT

 public:
  // What the cell of a record shows: its latency and whether it is chosen
  // come from the list around it.
  using CellData = std::function<NodeRow::Data(const NodeMeta& node, qsizetype index)>;

  explicit NodeGrid(AppModel& m, QWidget* parent = nullptr);

  // Shows the cells (the automatic one first, with an empty tag) and fills
  // every cell in sight again: what they show also comes from outside the
  // records, and a row repaints only what changed.
  void setCells(QList<NodeMeta> cells, CellData data);

  // What a screen reader hears of a cell.
  static Spoken spoken(const NodeRow::Data& data);
  QList<qsizetype> selectedRecords() const override;

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  static Cells cellsOf(NodeGrid* self);
  // Marks the row under the pointer as hovered and no other: scrolling moves
  // the cells, and another cell now lies under a pointer that stayed put.
  void followPointer();

  AppModel& m_;
  CellData data_;
  // The chosen node's tag as last shown (empty: the automatic choice).
  std::optional<QString> chosen_;
};
