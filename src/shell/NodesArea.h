#pragma once

#include "core/ControlModels.h"
#include "shell/NodeRow.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class NodeGrid;
class QScrollArea;
class StyledButton;
class TextLabel;
class TextLine;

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
  // tooLarge: the core link refused the node list for its size.
  static std::optional<Empty> empty(bool connected, const QString& accountState,
                                    const NodeList& list, bool nodesLoaded, bool tooLarge);
  static QString autoSubtitle(const std::optional<NodeMeta>& autoPick, const NodeList& list);
  static QString autoLatency(const std::optional<NodeMeta>& autoPick, const NodeList& list);
  static QString latencyLabel(const QString& tag, const NodeList& list);
  static QString sub(const NodeMeta& node);
  // The cells of the grid: the automatic one (an empty tag) first, then the
  // list's nodes in its order.
  static QList<NodeMeta> cells(const NodeList& list);
  // What the cell of a node at an index shows; chosen is the model's chosen node.
  static NodeRow::Data cell(const NodeList& list, const std::optional<NodeMeta>& autoPick,
                            const QString& chosen, const NodeMeta& node, qsizetype index);

  // Runs the action an empty state's button names.
  QCoro::Task<> emptyAction(QString title);

  std::optional<Empty> shownEmpty() const { return shownEmpty_; }
  // The row widgets of the cells in sight (and a row either side), in order.
  QList<NodeRow*> rows() const;
  NodeGrid* grid() const { return grid_; }
  StyledButton* emptyButton() const { return emptyButton_; }
  // The panel that shows an empty state in place of the list.
  QWidget* emptyPanel() const { return emptyView_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void maskViewport();

  // What the area was last drawn from.
  struct Shown {
    bool connected = false;
    QString accountState;
    bool nodesLoaded = false;
    bool nodesTooLarge = false;
    NodeList nodes;
    bool operator==(const Shown&) const = default;
  };

  AppModel& m_;
  std::optional<Shown> shown_;
  std::optional<Empty> shownEmpty_;
  QWidget* emptyView_;
  TextLine* emptyTitle_;
  TextLabel* emptyText_;
  StyledButton* emptyButton_;
  QScrollArea* scroll_;
  NodeGrid* grid_;
};
