#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

class AppModel;

// One cell of the node grid: the automatic choice (empty tag, no region) or
// one node. The grid reuses a cell for another node as the list scrolls.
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
    bool chosen = false;  // the tag is the model's chosen node
    bool operator==(const Data&) const = default;
  };
  NodeRow(AppModel& m, Data data, QWidget* parent = nullptr);

  void setData(Data data);
  const Data& data() const { return data_; }
  bool chosen() const { return data_.chosen; }
  bool hovered() const { return hover_; }
  // The pointer is over the cell (the grid says so after scrolling it under
  // a pointer that did not move).
  void setHovered(bool hover);
  // Chooses the node of a cell (nothing when it is the chosen one already).
  static void choose(AppModel& m, const Data& data);
  // The colour the latency text is drawn in.
  static QColor latencyColour(const QString& latency);

  QSize sizeHint() const override { return {kWidth, kHeight}; }
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 60;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void tapped();

  AppModel& m_;
  Data data_;
  bool hover_ = false;
};
