#pragma once

#include <QWidget>

class AppModel;
class StyledButton;
class TextLine;

// The line above the node list: title, node count, "update nodes" and the
// latency test, each button showing its own progress.
class NodesHeader : public QWidget {
  Q_OBJECT

 public:
  explicit NodesHeader(AppModel& m, QWidget* parent = nullptr);

  StyledButton* updateButton() const { return update_; }
  StyledButton* latencyButton() const { return latency_; }
  QString shownCount() const;

  void refresh();

 private:
  AppModel& m_;
  TextLine* title_;
  TextLine* count_;
  StyledButton* update_;
  StyledButton* latency_;
};
