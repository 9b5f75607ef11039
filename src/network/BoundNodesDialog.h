#pragma once

#include "core/NetworkModels.h"

#include <QWidget>

class AppModel;
class NodeRowsView;
class QScrollArea;

// The nodes bound to one exit rule, numbered in their stored order, with
// their flag, name and region line; a closable dialog without other buttons.
class BoundNodesDialog : public QWidget {
  Q_OBJECT

 public:
  BoundNodesDialog(AppModel& m, const ChainRule& rule, QWidget* parent = nullptr);

  // Opens the dialog 480 wide, not locked.
  static void open(AppModel& m, const ChainRule& rule);

  // "已绑定节点 · %d", translated and filled.
  static QString title(const ChainRule& rule);

  NodeRowsView* rows() const { return rows_; }
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  NodeRowsView* rows_;
  QScrollArea* scroll_;
};
