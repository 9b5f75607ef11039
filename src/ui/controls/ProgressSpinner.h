#pragma once

#include <QWidget>

// The small indeterminate progress indicator of a page that waits for its
// first answer. It turns only while it is shown, so a page left behind it
// costs no timer.
class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressSpinner(QWidget* parent = nullptr);


 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int timer_ = 0;
  int angle_ = 0;
};
