#include "shell/NodeGrid.h"

#include "ui/paint/FocusRing.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

qsizetype rowsFor(qsizetype cells) { return (cells + 1) / 2; }

}  // namespace

NodeGrid::NodeGrid(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Tab reaches the grid; a click on a row leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

bool NodeGrid::ringAt(qsizetype index) const {
  return index >= 0 && index == current_ && FocusRing::shows(this);
}

void NodeGrid::setCurrent(qsizetype index) {
  if (count_ == 0) {
    current_ = -1;
  } else {
    current_ = std::clamp<qsizetype>(index, 0, count_ - 1);
    const QRect cell = cellRect(current_);
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
      area->ensureVisible(cell.center().x(), cell.center().y(), 0, NodeRow::kHeight / 2);
  }
  for (qsizetype k = 0; k < shown_; ++k) pool_[k]->update();
}

qsizetype NodeGrid::pageCells() const {
  const QWidget* viewport = parentWidget();
  const int height = viewport ? viewport->height() : this->height();
  return std::max<qsizetype>(1, height / NodeRow::kHeight) * 2;
}

void NodeGrid::step(qsizetype by) { setCurrent(std::max<qsizetype>(0, current_) + by); }

void NodeGrid::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: step(-1); return;
    case Qt::Key_Right: step(1); return;
    case Qt::Key_Up: step(-2); return;
    case Qt::Key_Down: step(2); return;
    case Qt::Key_PageUp: step(-pageCells()); return;
    case Qt::Key_PageDown: step(pageCells()); return;
    case Qt::Key_Home: setCurrent(0); return;
    case Qt::Key_End: setCurrent(count_ - 1); return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (cellAt_ && current_ >= 0 && current_ < count_) NodeRow::choose(m_, cellAt_(current_));
      return;
    default: QWidget::keyPressEvent(event);
  }
}

// The keyboard starts on the chosen node when it is in sight, else on the
// first cell in sight: finding it elsewhere would mean making every cell.
void NodeGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (current_ < 0 || current_ >= count_) {
    qsizetype start = first_;
    for (qsizetype k = 0; k < shown_; ++k) {
      if (pool_[k]->chosen() && pool_[k]->geometry().intersects(visibleRegion().boundingRect())) {
        start = first_ + k;
        break;
      }
    }
    setCurrent(start);
    return;
  }
  setCurrent(current_);
}

void NodeGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Tab onwards: the scroll area then brings the whole grid into view, which
  // would move the list under the user's eyes. It stays where it was.
  const bool tabbed =
      event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  if (auto* area =
          qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
      area && tabbed) {
    QScrollBar* bar = area->verticalScrollBar();
    QTimer::singleShot(0, bar, [bar, kept = bar->value()] { bar->setValue(kept); });
  }
  for (qsizetype k = 0; k < shown_; ++k) pool_[k]->update();
}

void NodeGrid::setCells(qsizetype count, CellAt cellAt) {
  cellAt_ = std::move(cellAt);
  if (count != count_) {
    count_ = count;
    if (current_ >= count_) current_ = count_ - 1;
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
    row->setCell(index);
    row->setGeometry(cellRect(index));
    row->setVisible(true);
  }
  for (qsizetype k = wanted; k < shown_; ++k) pool_[k]->setVisible(false);
  shown_ = wanted;
}
