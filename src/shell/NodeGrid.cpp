#include "shell/NodeGrid.h"

#include <QCursor>
#include <QMoveEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

qsizetype rowsFor(qsizetype cells) { return (cells + 1) / 2; }

}  // namespace

NodeGrid::NodeGrid(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NodeGrid::setCells(qsizetype count, CellAt cellAt) {
  cellAt_ = std::move(cellAt);
  if (count != count_) {
    count_ = count;
    // The scroll area gives the grid at least this height, so it scrolls
    // over every cell; the list's order and contents change nothing here.
    setMinimumHeight(int(std::min<qsizetype>(rowsFor(count_) * NodeRow::kHeight, QWIDGETSIZE_MAX)));
    updateGeometry();
  }
  placeRows();
}

QRect NodeGrid::cellRect(qsizetype index) const {
  const int left = width() / 2;
  const int top = int(index / 2) * NodeRow::kHeight;
  if (index % 2 == 0) return {0, top, left, NodeRow::kHeight};
  return {left, top, width() - left, NodeRow::kHeight};
}

QList<NodeRow*> NodeGrid::shownRows() const { return pool_.mid(0, shown_); }

QSize NodeGrid::sizeHint() const { return {480, minimumHeight()}; }

void NodeGrid::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The scroll area scrolls by moving the grid inside its viewport.
  if (event->pos().y() == event->oldPos().y()) return;
  placeRows();
  followPointer();
}

void NodeGrid::followPointer() {
  if (!testAttribute(Qt::WA_UnderMouse)) return;
  const QPoint pointer = mapFromGlobal(QCursor::pos());
  for (qsizetype k = 0; k < shown_; ++k)
    pool_[k]->setHovered(pool_[k]->geometry().contains(pointer));
}

void NodeGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeRows();
}

void NodeGrid::placeRows() {
  const QWidget* viewport = parentWidget();
  const int viewTop = std::max(0, -y());
  const int viewHeight = viewport ? viewport->height() : height();
  const qsizetype rows = rowsFor(count_);
  const qsizetype firstRow = std::max<qsizetype>(0, viewTop / NodeRow::kHeight - 1);
  const qsizetype lastRow =
      std::min<qsizetype>(rows - 1, (viewTop + viewHeight) / NodeRow::kHeight + 1);
  first_ = firstRow * 2;
  const qsizetype last = std::min<qsizetype>(count_ - 1, lastRow * 2 + 1);
  const qsizetype wanted = cellAt_ && last >= first_ ? last - first_ + 1 : 0;

  for (qsizetype k = 0; k < wanted; ++k) {
    const qsizetype index = first_ + k;
    NodeRow::Data data = cellAt_(index);
    if (k == pool_.size()) {
      pool_.append(new NodeRow(m_, std::move(data), this));
    } else {
      pool_[k]->setData(std::move(data));
    }
    NodeRow* row = pool_[k];
    row->setGeometry(cellRect(index));
    row->setVisible(true);
  }
  for (qsizetype k = wanted; k < shown_; ++k) pool_[k]->setVisible(false);
  shown_ = wanted;
}
