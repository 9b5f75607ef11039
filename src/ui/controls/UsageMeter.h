#pragma once

#include <QWidget>

// A horizontal usage bar: a track over the full width and a bar for the used
// share. The ratio is held to 0…1 and a ratio that is not a number counts as
// 0, so bad data never draws a negative or overlong bar.
class UsageMeter : public QWidget {
  Q_OBJECT

 public:
  UsageMeter(double ratio, double height, QWidget* parent = nullptr);

  void setRatio(double ratio);
  double ratio() const { return ratio_; }
  // The drawn share, 0…1.
  double fillFraction() const;
  // Theme.danger once the ratio reaches 1, else Theme.meter.
  QColor barColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double ratio_;
};
