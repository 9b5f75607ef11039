#pragma once

#include "core/NetworkModels.h"
#include "ui/access/RecordList.h"
#include "ui/paint/LineCache.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class ConnListModel;

// The card of live connections: rows of one height on a rounded card that is
// as tall as its rows, painted only where they are in sight. Rows that come
// or go above the view keep the rows in sight where they are; the selection
// follows its connection. A click on a row's "关闭" closes it; the context
// menu is the page's. Qt makes no accessible table for a view of our own: a
// screen reader reads it as a list of every connection, known by its id,
// whose "关闭" is an action of the row. The keyboard's row stays on its
// connection through a refresh, and the reader hears of it only when that
// connection is another one.
//
// Why not a QListView with a delegate: Qt's list would read its rows through
// its own table interface, whose cells follow their items as these records
// do, but offer only Qt's own actions; the row's "关闭" and its menu would be
// out of a reader's reach, as Qt's cell interface is private and cannot be
// extended. The painting, the rows kept in sight through a refresh and the
// keyboard are this view's either way.
class ConnListView : public QAbstractItemView, public AccessibleRecords {
  Q_OBJECT

 public:
  static constexpr int kCardPadY = 4;
  static constexpr int kCardRadius = 16;

  explicit ConnListView(QWidget* parent = nullptr);

  void setConnModel(ConnListModel* model);
  // The present moment the durations are counted to (seconds since 1970).
  void setClock(std::function<double()> nowSeconds) { now_ = std::move(nowSeconds); }

  int rowHeight() const { return rowHeight_; }
  int contentHeight() const;

  // Before the view shows its first rows: the width of a row once the view,
  // at `size`, holds `rows` rows (narrower by the scroll bar when they do not
  // all fit), and how many rows its top shows.
  int rowWidthAt(const QSize& size, int rows) const;
  int rowsInSightAt(const QSize& size) const;
  // Paints rows [from, from + count) of `items` aside at `width`, as the view
  // would at its top: their texts are shaped and kept, and their glyphs made,
  // so that the view's first paint of them only draws.
  void prepareRows(const QList<ConnItem>& items, int from, int count, int width);
  // The rows' texts kept shaped.
  qsizetype keptLines() const { return lines_.size(); }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

  // AccessibleRecords
  qsizetype recordCount() const override;
  // A connection is known by its id.
  ListKey recordKey(qsizetype index) const override;
  Spoken spokenRecord(qsizetype index) const override;
  QRect recordRect(qsizetype index) const override;
  qsizetype currentRecord() const override;
  qsizetype recordAt(const QPoint& point) const override;
  QList<qsizetype> selectedRecords() const override;
  QStringList recordActions(qsizetype index) const override;
  void doRecordAction(qsizetype index, const QString& action) override;

 signals:
  void closeRequested(int row);
  void menuRequested(int row);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 protected slots:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  // The card is as tall as its rows, over half a million pixels for ten
  // thousand connections, and a rounded shape that tall costs a frame to fill
  // and stroke: only the part in sight is drawn, its cut ends (and their
  // corners) out of sight beyond the viewport's edges.
  QRect cardInSight() const;
  int rowTop(int row) const;  // in content coordinates
  std::optional<int> rowAtY(int viewportY) const;
  void afterRemoval();
  void anchorBefore();
  void anchorAfter();
  void setHover(std::optional<int> row, bool onClose);

  ConnListModel* model_ = nullptr;
  std::function<double()> now_;
  int rowHeight_;
  std::optional<int> hoverRow_;
  bool hoverClose_ = false;
  // The top row in sight and its offset, held over a reorder.
  QPersistentModelIndex anchor_;
  int anchorOffset_ = 0;
  // The scroll position and the height of rows removed above the view.
  std::optional<std::pair<int, int>> removedAbove_;
  // The connection the reader was last told the keyboard is on.
  QString toldId_;
  // The rows' texts, shaped once for all the paints that show them.
  LineCache lines_;
};
