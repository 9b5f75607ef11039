#include "shell/NodeGrid.h"

#include "base/Format.h"
#include "model/AppModel.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/RecordList.h"
#include "ui/access/SpokenText.h"

#include <QCursor>
#include <QMoveEvent>

namespace {

// Two columns of rows, each at least a row's own width, one row high, the
// ring inside the row's edge.
VirtualGrid::Shape nodeShape() {
  VirtualGrid::Shape shape;
  shape.columns = 2;
  shape.minCellWidth = NodeRow::kWidth;
  shape.uniformRows = true;
  shape.cornerRadius = 8;
  shape.markInset = 3;
  shape.keepPlace = true;
  return shape;
}

}  // namespace

NodeGrid::NodeGrid(AppModel& m, QWidget* parent)
    : VirtualGridOf(
          nodeShape(), [](const NodeMeta& node) { return node.tag; }, cellsOf(this), parent),
      m_(m) {}

// Static: it runs before the grid is built, and only keeps the pointer.
NodeGrid::Cells NodeGrid::cellsOf(NodeGrid* self) {
  Cells cells;
  cells.make = [self] { return new NodeRow(self->m_, {}); };
  cells.fill = [self](NodeRow& row, const NodeMeta& node, qsizetype index) {
    row.setData(self->data_(node, index));
  };
  cells.activate = [self](const NodeMeta& node, qsizetype index) {
    NodeRow::choose(self->m_, self->data_(node, index));
  };
  cells.chosen = [self](const NodeMeta& node, qsizetype index) {
    return self->data_(node, index).chosen;
  };
  cells.spoken = [self](const NodeMeta& node, qsizetype index) {
    return spoken(self->data_(node, index));
  };
  return cells;
}

void NodeGrid::setCells(QList<NodeMeta> cells, CellData data) {
  data_ = std::move(data);
  setList(std::move(cells));
  refill();
  followPointer();
  const QString chosen = m_.chosenNode();
  if (chosen_ == chosen) return;
  const std::optional<QString> before = std::exchange(chosen_, chosen);
  if (!Accessibility::listening()) return;
  QAccessible::State changed;
  changed.checked = true;
  changed.selected = true;
  if (before) Accessibility::recordStateChanged(this, indexOf(*before), changed);
  Accessibility::recordStateChanged(this, indexOf(chosen), changed);
  Accessibility::recordSelected(this, indexOf(chosen));
}

VirtualGrid::Spoken NodeGrid::spoken(const NodeRow::Data& data) {
  QStringList lines{data.title};
  // The flag says the region; the reader hears its name.
  for (const QString& line : {Format::region(data.region), data.sub, data.latency}) {
    if (!line.isEmpty()) lines.append(line);
  }
  Spoken spoken;
  spoken.name = SpokenText::join(lines);
  spoken.checked = data.chosen;
  spoken.selected = data.chosen;
  return spoken;
}

// The automatic cell has the empty tag.
QList<qsizetype> NodeGrid::selectedRecords() const {
  const qsizetype index = indexOf(m_.chosenNode());
  return index >= 0 ? QList<qsizetype>{index} : QList<qsizetype>{};
}

void NodeGrid::moveEvent(QMoveEvent* event) {
  VirtualGridOf::moveEvent(event);
  // The scroll area scrolls by moving the grid inside its viewport.
  if (event->pos().y() != event->oldPos().y()) followPointer();
}

void NodeGrid::followPointer() {
  if (!testAttribute(Qt::WA_UnderMouse)) return;
  const QPoint pointer = mapFromGlobal(QCursor::pos());
  for (NodeRow* row : findChildren<NodeRow*>(Qt::FindDirectChildrenOnly))
    row->setHovered(row->isVisible() && row->geometry().contains(pointer));
}
