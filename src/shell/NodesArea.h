#pragma once

#include "core/ControlModels.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class QGridLayout;
class QScrollArea;
class StyledButton;
class TextLabel;
class TextLine;

// One cell of the node grid: the automatic choice (empty tag, no region) or one node.
class NodeRow : public QAbstractButton {
  Q_OBJECT

 public:
  struct Data {
    QString tag;
    QString title;
    QString sub;
    std::optional<QString> region;  // absent only for the automatic cell
    QString latency;
    int column = 0;
    bool operator==(const Data&) const = default;
  };
  NodeRow(AppModel& m, Data data, QWidget* parent = nullptr);

  void setData(Data data);
  const Data& data() const { return data_; }
  bool chosen() const;
  bool hovered() const { return hover_; }
  // The colour the latency text is drawn in.
  static QColor latencyColour(const QString& latency);

  QSize sizeHint() const override { return {240, 60}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void tapped();

  AppModel& m_;
  Data data_;
  bool hover_ = false;
  bool paintedChosen_ = false;
};

// The node list of the home screen: an explanatory empty state, or a grid of
// two columns led by the automatic choice.
class NodesArea : public QWidget {
  Q_OBJECT

 public:
  explicit NodesArea(AppModel& m, QWidget* parent = nullptr);

  struct Empty {
    QString title;
    QString text;
    std::optional<QString> action;
    bool operator==(const Empty&) const = default;
  };
  static std::optional<Empty> empty(bool connected, const QString& accountState,
                                    const NodeList& list, bool nodesLoaded);
  static QString autoSubtitle(const std::optional<NodeMeta>& autoPick, const NodeList& list);
  static QString autoLatency(const std::optional<NodeMeta>& autoPick, const NodeList& list);
  static QString latencyLabel(const QString& tag, const NodeList& list);
  static QString sub(const NodeMeta& node);
  // The cells as the grid shows them, the automatic one first.
  static QList<NodeRow::Data> cells(const NodeList& list, const std::optional<NodeMeta>& autoPick);

  // Runs the action an empty state's button names.
  QCoro::Task<> emptyAction(QString title);

  std::optional<Empty> shownEmpty() const { return shownEmpty_; }
  QList<NodeRow*> rows() const { return rows_; }
  StyledButton* emptyButton() const { return emptyButton_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildGrid(const QList<NodeRow::Data>& cells);
  void maskViewport();

  AppModel& m_;
  std::optional<Empty> shownEmpty_;
  QWidget* emptyView_;
  TextLine* emptyTitle_;
  TextLabel* emptyText_;
  StyledButton* emptyButton_;
  QScrollArea* scroll_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  QList<NodeRow*> rows_;
};
