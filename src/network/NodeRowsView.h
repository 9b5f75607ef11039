#pragma once

#include "ui/access/RecordList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QPainter;

// A list of node rows drawn by one widget (a node list can hold thousands of
// tags; only the rows in sight are painted): each row a flag, the node's
// display name and a second line. Three looks: rows with a check box that a
// click anywhere on the row toggles, dimmed rows without one (tags another
// rule holds), and numbered rows (the nodes bound to a rule). A screen reader
// reads every row, checked or not, and toggles a pick row as an action.
//
// Rows with a check box take the keyboard as the node grid does: the view is
// one Tab stop, the arrows, Home, End and the page keys move its current row
// (ringed while the keyboard is in use, and scrolled into sight), and Space
// toggles it. Return stays the dialog's default action.
class NodeRowsView : public QWidget, public AccessibleRecords {
  Q_OBJECT

 public:
  enum class Look { pick, held, numbered };

  // The second line of a tag, asked for only when its row is first drawn.
  using SubText = std::function<QString(const QString& tag)>;

  NodeRowsView(AppModel& m, Look look, QList<QString> tags, SubText sub, QWidget* parent = nullptr);

  const QList<QString>& tags() const { return tags_; }
  void setPicked(const QSet<QString>& picked);

  // Geometry of a row, for clicks.
  int rowHeight() const;
  QRect rowRect(int row) const;
  std::optional<int> rowAt(const QPoint& point) const;
  // The second line of a row, as drawn.
  QString subOf(int row) const;
  // Where a pick row draws its check box (empty for the other looks).
  QRect checkRect(int row) const;
  // The row the keyboard is on; absent until the view first takes the focus.
  std::optional<int> currentRow() const { return current_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // AccessibleRecords
  qsizetype recordCount() const override { return tags_.size(); }
  Spoken spokenRecord(qsizetype index) const override;
  QRect recordRect(qsizetype index) const override { return rowRect(int(index)); }
  qsizetype currentRecord() const override { return current_.value_or(-1); }
  qsizetype recordAt(const QPoint& point) const override { return rowAt(point).value_or(-1); }
  QStringList recordActions(qsizetype index) const override;
  void doRecordAction(qsizetype index, const QString& action) override;
  QAccessible::Role recordRole() const override;

 signals:
  // A click on a pick row.
  void toggled(const QString& tag);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void paintRow(QPainter& p, int row, const QRect& box);
  int contentHeight() const;
  void moveCurrent(int row);
  void showRow(int row);

  AppModel& m_;
  const Look look_;
  const QList<QString> tags_;
  SubText sub_;
  // What a row shows of the model, looked up when the row is first drawn.
  struct Known {
    QString sub;
    std::optional<QString> region;
  };
  const Known& known(int row) const;
  mutable QHash<int, Known> known_;
  QSet<QString> picked_;
  std::optional<int> hover_;
  std::optional<int> current_;
};
