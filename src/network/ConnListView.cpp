/*
 * Draws live connections as rows of one fixed height on a single card, painting the exposed rows
 * instead of keeping a widget for each. Positions are plain arithmetic: rowTop places a row in the
 * content, verticalOffset shifts it into the viewport, and rowAtY goes the other way for mouse,
 * selection and painting. When rows come, go or change order, the handlers adjust the scroll bar
 * to keep the rows in sight in place. Closing a connection and opening its menu leave as signals,
 * and the record methods offer the same rows to a screen reader.
 */
#include "network/ConnListView.h"

#include "base/L.h"
#include "network/ConnListModel.h"
#include "network/ConnRow.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/paint/Card.h"

#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

ConnListView::ConnListView(QWidget* parent) : QAbstractItemView(parent), rowHeight_(ConnRow::height()) {
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bar counts pixels, not rows; verticalOffset and the position arithmetic rely on
  // this.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, moves arrive only while a button is held, and hovering would not be noticed.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  ThinScrollBar::install(this);
  // Seconds with the milliseconds as a fraction: 1500 ms become 1.5. The conversion to double
  // comes before the division so that the fraction is kept.
  now_ = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
}

void ConnListView::setConnModel(ConnListModel* model) {
  model_ = model;
  setModel(model);
  // A reorder keeps the row at the top of the view where it was.
  connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ConnListView::anchorBefore);
  connect(model, &QAbstractItemModel::layoutChanged, this, &ConnListView::anchorAfter);
  // The base class has a virtual method for rows about to go but none for rows that have gone, so
  // the second half of a removal is connected here.
  connect(model, &QAbstractItemModel::rowsRemoved, this, &ConnListView::afterRemoval);
  Accessibility::recordsReset(this);
}

int ConnListView::contentHeight() const {
  const int rows = model_ ? model_->rowCount() : 0;
  // The padding counts only when there are rows, so an empty list has no height. With a padding of
  // 6 and rows of 50, three rows take 162.
  return rows == 0 ? 0 : 2 * kCardPadY + rows * rowHeight_;
}

int ConnListView::rowWidthAt(const QSize& size, int rows) const {
  // Works for a size and row count the view need not have yet. Content exactly as high as the view
  // needs no bar, so the full width remains.
  const bool scrolls = 2 * kCardPadY + rows * rowHeight_ > size.height();
  return size.width() - (scrolls ? verticalScrollBar()->sizeHint().width() : 0);
}

int ConnListView::rowsInSightAt(const QSize& size) const {
  // Rounds up, so a row partly in sight counts. With a padding of 6 and rows of 50, a height of
  // 306 gives 6 rows and a height of 320 gives 7.
  return (std::max(0, size.height() - kCardPadY) + rowHeight_ - 1) / rowHeight_;
}

void ConnListView::prepareRows(const QList<ConnItem>& items, int from, int count, int width) {
  if (width <= 0 || from < 0) return;
  const qreal ratio = devicePixelRatioF();
  // The image is thrown away at the end; what can remain is what ConnRow::paint keeps in lines_,
  // which paintEvent passes to the same function. Its size is in device pixels: a width of 400 at
  // a ratio of 1.5 makes 600, and setting the ratio lets the painter go on in logical units.
  QImage aside(QSize(width, rowHeight_) * ratio, QImage::Format_ARGB32_Premultiplied);
  aside.setDevicePixelRatio(ratio);
  QPainter p(&aside);
  p.setRenderHint(QPainter::Antialiasing);
  const double now = now_();
  // The sum is made in qsizetype so that a large count cannot overflow an int. A count past the
  // end is cut: of 100 items, 20 from row 95 means rows 95 to 99.
  const qsizetype end = std::min<qsizetype>(items.size(), qsizetype(from) + count);
  for (qsizetype row = from; row < end; ++row) {
    ConnRow::State state;
    state.first = row == 0;
    ConnRow::paint(p, lines_, QRect(0, 0, width, rowHeight_), items.at(row), state, now);
  }
}

QRect ConnListView::cardInSight() const {
  const QRect card(0, -verticalOffset(), viewport()->width(), contentHeight());
  const int beyond = 2 * kCardRadius;
  // Painting a card as tall as thousands of rows is avoided by cutting it a little outside the
  // viewport, far enough that the rounded corners of a cut end stay out of sight. With a radius of
  // 12 and a view 600 high in the middle of a long list, the card runs from -24 to 624. A real end
  // within that range keeps its place.
  return card.intersected(QRect(0, -beyond, card.width(), viewport()->height() + 2 * beyond));
}

int ConnListView::rowTop(int row) const { return kCardPadY + row * rowHeight_; }

int ConnListView::verticalOffset() const { return verticalScrollBar()->value(); }

std::optional<int> ConnListView::rowAtY(int viewportY) const {
  if (!model_) return std::nullopt;
  const int y = viewportY + verticalOffset() - kCardPadY;
  // Tested before dividing, because integer division rounds toward zero: -3 / 50 is 0, and the
  // upper padding would count as the first row.
  if (y < 0) return std::nullopt;
  const int row = y / rowHeight_;
  // Catches the lower padding, the space below the card and an empty list.
  if (row >= model_->rowCount()) return std::nullopt;
  return row;
}

QRect ConnListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return QRect(0, rowTop(index.row()) - verticalOffset(), viewport()->width(), rowHeight_);
}

QModelIndex ConnListView::indexAt(const QPoint& point) const {
  const std::optional<int> row = rowAtY(point.y());
  return row ? model_->index(*row) : QModelIndex();
}

void ConnListView::scrollTo(const QModelIndex& index, ScrollHint) {
  if (!index.isValid()) return;
  const int top = rowTop(index.row());
  const int bottom = top + rowHeight_;
  QScrollBar* bar = verticalScrollBar();
  // Scrolls only as far as needed and ignores the hint. The padding is added so that the first and
  // last rows bring the card's edge into sight. With a padding of 6, rows of 50 and a view of 300,
  // row 9 ends at 506, so coming from above the bar goes to 212.
  if (top < bar->value()) {
    bar->setValue(top - kCardPadY);
  } else if (bottom > bar->value() + viewport()->height()) {
    bar->setValue(bottom + kCardPadY - viewport()->height());
  }
}

QModelIndex ConnListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  if (!model_ || model_->rowCount() == 0) return {};
  const int last = model_->rowCount() - 1;
  // With no current row, -1 makes a step down land on row 0; a step up gives -2, which the clamp
  // below also turns into row 0.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  // At least one row, so that the page keys still move in a view lower than a row.
  const int page = std::max(1, viewport()->height() / rowHeight_);
  int row = current;
  switch (action) {
    case MoveUp: case MovePrevious: row = current - 1; break;
    case MoveDown: case MoveNext: row = current + 1; break;
    case MovePageUp: row = current - page; break;
    case MovePageDown: row = current + page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = last; break;
    default: return currentIndex();
  }
  return model_->index(std::clamp(row, 0, last));
}

void ConnListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  if (!model_) return;
  const std::optional<int> first = rowAtY(rect.top());
  const std::optional<int> last = rowAtY(rect.bottom());
  // If neither edge meets a row, the selection stays as it was. If only one does, the other is
  // taken as the matching end of the list.
  if (!first && !last) return;
  const int from = first.value_or(0);
  const int to = last.value_or(model_->rowCount() - 1);
  selectionModel()->select(QItemSelection(model_->index(from), model_->index(to)), flags);
}

QRegion ConnListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) region += visualRect(model_->index(row));
  }
  return region;
}

void ConnListView::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(rowHeight_ / 2);
  bar->setPageStep(viewport()->height());
  // The range is the part of the content that does not fit: 162 in a view of 100 gives 0 to 62.
  // The bar limits its value to this range, so code that scrolls after a change in the row count
  // must call this method first.
  bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
  QAbstractItemView::updateGeometries();
}

void ConnListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&) {
  // Only the changed rows in sight are drawn again; the base class would
  // measure every row of the range, ten thousand of them after a refresh.
  if (!topLeft.isValid() || !bottomRight.isValid()) return viewport()->update();
  const int top = std::max(rowTop(topLeft.row()) - verticalOffset(), 0);
  // The top of the row after the last one is the lower edge of the range. With a padding of 6,
  // rows of 50 and a view of 300 that is not scrolled, rows 2 to 9999 redraw only 106 to 300; a
  // range out of sight gives bottom <= top and redraws nothing.
  const int bottom = std::min(rowTop(bottomRight.row() + 1) - verticalOffset(), viewport()->height());
  if (bottom > top) viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

// The current row follows its connection through a refresh (Qt's persistent
// index): the reader is told only when the user moved it to another
// connection. A refresh that ends the connection it was on moves it to a
// neighbour silently: with thousands of live connections, rows end every
// few seconds, and a list that announced each new row would talk by itself.
// Qt tells the reader of the rows that came and went itself.
void ConnListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  const QString id = current.isValid() ? model_->item(current.row()).id : QString();
  if (id == toldId_) return;
  // Stored for a silent move too, so that the next call compares with the connection that is
  // current now, not with the last one spoken.
  toldId_ = id;
  if (current.isValid() && !model_->applying()) Accessibility::recordFocused(this, current.row());
}

void ConnListView::focusInEvent(QFocusEvent* event) {
  // Makes the first row current when none is.
  QAbstractItemView::focusInEvent(event);
  // After the list's own focus event, which Qt sends once this returns: the
  // reader hears where in the list it is.
  if (!Accessibility::listening()) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Checked when the queued call runs: by then the focus may have left or the list may be
        // empty.
        if (hasFocus() && currentIndex().isValid())
          Accessibility::recordFocused(this, currentIndex().row());
      },
      Qt::QueuedConnection);
}

// --- Screen reader ---------------------------------------------------------------------------

qsizetype ConnListView::recordCount() const { return model_ ? model_->rowCount() : 0; }

ListKey ConnListView::recordKey(qsizetype index) const {
  if (index < 0 || index >= recordCount()) return {};
  // The key is the connection's id, not its row, so it stays the same when rows shift.
  return model_->item(int(index)).id;
}

AccessibleRecords::Spoken ConnListView::spokenRecord(qsizetype index) const {
  if (index < 0 || index >= recordCount()) return {};
  const ConnItem& item = model_->item(int(index));
  Spoken spoken;
  spoken.name = SpokenText::join({item.host.value_or(QString()), ConnRow::route(item),
                                  ConnRow::meta(item, now_()), ConnRow::traffic(item)});
  spoken.selected = selectionModel() && selectionModel()->isRowSelected(int(index));
  return spoken;
}

QRect ConnListView::recordRect(qsizetype index) const {
  if (index < 0 || index >= recordCount()) return {};
  // visualRect counts from the viewport, while records are placed within the whole view. recordAt
  // takes the same offset off again.
  return visualRect(model_->index(int(index))).translated(viewport()->pos());
}

qsizetype ConnListView::currentRecord() const {
  return currentIndex().isValid() ? currentIndex().row() : -1;
}

qsizetype ConnListView::recordAt(const QPoint& point) const {
  return rowAtY(point.y() - viewport()->y()).value_or(-1);
}

QList<qsizetype> ConnListView::selectedRecords() const {
  QList<qsizetype> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
  return rows;
}

QStringList ConnListView::recordActions(qsizetype index) const {
  QStringList actions{QAccessibleActionInterface::setFocusAction(),
                      QAccessibleActionInterface::showMenuAction()};
  if (index >= 0 && index < recordCount() && ConnRow::closable(model_->item(int(index))))
    actions.append(L::translate("关闭"));
  return actions;
}

void ConnListView::doRecordAction(qsizetype index, const QString& action) {
  if (index < 0 || index >= recordCount()) return;
  const int row = int(index);
  // Compared with the translated word because recordActions hands out that same text as the
  // action's name. Closing leaves focus and selection alone.
  if (action == L::translate("关闭")) {
    emit closeRequested(row);
    return;
  }
  setFocus(Qt::OtherFocusReason);
  // The row is made current and brought into sight before the menu is asked for, so the menu opens
  // for a row the user can see.
  selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
  scrollTo(model_->index(row));
  if (action == QAccessibleActionInterface::showMenuAction()) emit menuRequested(row);
}

void ConnListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  // Rows that come in above the top row in sight push the scroll position
  // down by as much, so the rows in sight stay put.
  QScrollBar* bar = verticalScrollBar();
  const int value = bar->value();
  // Read before the base class and the new range can move the bar. A list at its very top is left
  // there, so new first rows come into sight.
  const bool above = value > 0 && rowTop(start) < value;
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  // With the bar at 500 and rows of 50, three rows added above move it to 650. The range has to
  // grow first, or the bar would cut the new value.
  if (above) bar->setValue(value + (end - start + 1) * rowHeight_);
  // The hover is kept as a row number, which means another connection once rows are added at or
  // above it.
  if (hoverRow_ && *hoverRow_ >= start) setHover(std::nullopt, false);
  viewport()->update();
}

void ConnListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QScrollBar* bar = verticalScrollBar();
  const int value = bar->value();
  const int gone = end - start + 1;
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  if (hoverRow_ && *hoverRow_ >= start) setHover(std::nullopt, false);
  // Rows entirely above the view: the view moves up with them once they are gone.
  if (value > 0 && rowTop(end + 1) <= value) removedAbove_ = {value, gone * rowHeight_};
  viewport()->update();
}

void ConnListView::afterRemoval() {
  updateGeometries();
  // The smaller range may already have cut the bar's value, so the position comes from the one
  // saved before the removal: 500 with two rows of 50 gone gives 400.
  if (removedAbove_) verticalScrollBar()->setValue(std::max(0, removedAbove_->first - removedAbove_->second));
  removedAbove_.reset();
}

void ConnListView::anchorBefore() {
  const std::optional<int> top = rowAtY(0);
  // The persistent index follows the connection to its new row. When the top edge lies in the
  // upper padding there is no anchor, and the scroll position is left alone.
  anchor_ = top ? QPersistentModelIndex(model_->index(*top)) : QPersistentModelIndex();
  anchorOffset_ = top ? rowTop(*top) - verticalOffset() : 0;
}

void ConnListView::anchorAfter() {
  // With a padding of 6 and rows of 50, a bar at 120 has row 2 on top, its offset being 106 - 120
  // = -14. If that row moves to 7, its top is 356 and the bar goes to 370.
  if (anchor_.isValid()) verticalScrollBar()->setValue(rowTop(anchor_.row()) - anchorOffset_);
  anchor_ = QPersistentModelIndex();
  viewport()->update();
}

void ConnListView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const int rows = model_ ? model_->rowCount() : 0;
  if (rows == 0) return;
  const QRect card = cardInSight();
  Card::paintSurface(p, card, kCardRadius);
  const QRect exposed = event->rect();
  // An area that starts in the upper padding or ends below the last row meets no row there, so the
  // first or last row stands in.
  const int first = std::max(0, rowAtY(exposed.top()).value_or(0));
  const int last = rowAtY(exposed.bottom()).value_or(rows - 1);
  // One time for the whole pass, so that all rows are drawn for the same moment.
  const double now = now_();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model_->index(row);
    ConnRow::State state;
    state.first = row == 0;
    state.selected = selectionModel() && selectionModel()->isSelected(index);
    state.hovered = hoverRow_ == row && !hoverClose_;
    state.closeHovered = hoverRow_ == row && hoverClose_;
    ConnRow::paint(p, lines_, visualRect(index), model_->item(row), state, now);
  }
  // Drawn last, so that the row backgrounds cannot cover the outline.
  Card::paintOutline(p, card, kCardRadius);
}

void ConnListView::setHover(std::optional<int> row, bool onClose) {
  // Mouse moves within the same row and part stop here and cause no repaint.
  if (row == hoverRow_ && onClose == hoverClose_) return;
  // The old row may have been removed since, so its number is checked before it is redrawn.
  if (hoverRow_ && model_ && *hoverRow_ < model_->rowCount()) viewport()->update(visualRect(model_->index(*hoverRow_)));
  hoverRow_ = row;
  hoverClose_ = onClose;
  if (hoverRow_ && model_) viewport()->update(visualRect(model_->index(*hoverRow_)));
}

void ConnListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const std::optional<int> row = rowAtY(at.y());
  const bool onClose = row && ConnRow::closable(model_->item(*row)) &&
                       ConnRow::closeButton(visualRect(model_->index(*row))).contains(at);
  setHover(row, onClose);
  QAbstractItemView::mouseMoveEvent(event);
}

void ConnListView::leaveEvent(QEvent* event) {
  setHover(std::nullopt, false);
  QAbstractItemView::leaveEvent(event);
}

bool ConnListView::viewportEvent(QEvent* event) {
  // The pointer can pass from the viewport to the scroll bar without leaving the view, so the
  // viewport's own Leave event has to clear the hover.
  if (event->type() == QEvent::Leave) setHover(std::nullopt, false);
  return QAbstractItemView::viewportEvent(event);
}

void ConnListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const std::optional<int> row = rowAtY(at.y());
  if (event->button() == Qt::LeftButton && row && ConnRow::closable(model_->item(*row)) &&
      ConnRow::closeButton(visualRect(model_->index(*row))).contains(at)) {
    // This only asks for the closing; the row stays until the model removes it.
    emit closeRequested(*row);
  }
  QAbstractItemView::mouseReleaseEvent(event);
}

void ConnListView::contextMenuEvent(QContextMenuEvent* event) {
  const std::optional<int> row = rowAtY(event->pos().y());
  // The padding and the space below the rows have no menu.
  if (!row) return;
  selectionModel()->setCurrentIndex(model_->index(*row), QItemSelectionModel::ClearAndSelect);
  emit menuRequested(*row);
}
