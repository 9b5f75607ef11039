#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class ConnListModel;

// The card of live connections: rows of one height on a rounded card that is
// as tall as its rows, painted only where they are in sight. Rows that come
// or go above the view keep the rows in sight where they are; the selection
// follows its connection. A click on a row's "关闭" closes it; the context
// menu is the page's.
class ConnListView : public QAbstractItemView {
  Q_OBJECT

 public:
  static constexpr int kCardPadY = 4;

  explicit ConnListView(QWidget* parent = nullptr);

  void setConnModel(ConnListModel* model);
  // The present moment the durations are counted to (seconds since 1970).
  void setClock(std::function<double()> nowSeconds) { now_ = std::move(nowSeconds); }

  int rowHeight() const { return rowHeight_; }
  int contentHeight() const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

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

 protected slots:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

 private:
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
};
