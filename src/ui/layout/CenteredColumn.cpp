/*
 * Caps the width of a single layout item and centres it in the room offered. Both heightForWidth()
 * and setGeometry() go through columnWidth() and itemHeight(), so the height reported for a width
 * is the height the item gets when that much room is there. The layout owns its item until
 * takeAt() gives it away.
 */
#include "ui/layout/CenteredColumn.h"

#include <QWidget>

#include <cmath>

CenteredColumn::CenteredColumn(std::optional<double> maxWidth, QWidget* parent)
    : QLayout(parent), maxWidth_(maxWidth) {
  setContentsMargins(0, 0, 0, 0);
}

CenteredColumn::~CenteredColumn() { delete item_; }

void CenteredColumn::addItem(QLayoutItem* item) {
  // There is room for one item only, so adding a second deletes the first.
  delete item_;
  item_ = item;
}

int CenteredColumn::count() const { return item_ ? 1 : 0; }

QLayoutItem* CenteredColumn::itemAt(int index) const { return index == 0 ? item_ : nullptr; }

QLayoutItem* CenteredColumn::takeAt(int index) {
  if (index != 0 || !item_) return nullptr;
  QLayoutItem* out = item_;
  // The caller owns the item from here; a pointer left behind would be deleted again by the
  // destructor.
  item_ = nullptr;
  return out;
}

Qt::Orientations CenteredColumn::expandingDirections() const { return Qt::Horizontal; }

bool CenteredColumn::hasHeightForWidth() const { return item_ && item_->hasHeightForWidth(); }

int CenteredColumn::columnWidth(int width) const {
  if (!maxWidth_) return width;
  return std::min(width, int(std::lround(*maxWidth_)));
}

int CenteredColumn::itemHeight(int width) const {
  if (!item_) return 0;
  if (item_->hasHeightForWidth()) return item_->heightForWidth(width);
  return item_->sizeHint().height();
}

int CenteredColumn::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return itemHeight(columnWidth(width - m.left() - m.right())) + m.top() + m.bottom();
}

QSize CenteredColumn::sizeHint() const {
  const QMargins m = contentsMargins();
  if (!item_) return QSize(m.left() + m.right(), m.top() + m.bottom());
  const QSize s = item_->sizeHint();
  return QSize(s.width() + m.left() + m.right(), s.height() + m.top() + m.bottom());
}

QSize CenteredColumn::minimumSize() const {
  const QMargins m = contentsMargins();
  if (!item_) return QSize(m.left() + m.right(), m.top() + m.bottom());
  const QSize s = item_->minimumSize();
  return QSize(s.width() + m.left() + m.right(), s.height() + m.top() + m.bottom());
}

QRect CenteredColumn::columnRect(const QRect& rect) const {
  const QRect inner = rect.marginsRemoved(contentsMargins());
  const int w = columnWidth(inner.width());
  // An inner width of 1000 with a 600 column starts it 200 in; an odd pixel left over falls on the
  // right.
  const int x = inner.x() + (inner.width() - w) / 2;
  return QRect(x, inner.y(), w, inner.height());
}

void CenteredColumn::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (!item_) return;
  const QRect column = columnRect(rect);
  // Spare height stays empty below the item; with too little, the item is cut to the column.
  item_->setGeometry(QRect(column.x(), column.y(), column.width(), std::min(column.height(), itemHeight(column.width()))));
}
