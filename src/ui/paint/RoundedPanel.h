#pragma once

#include "ui/paint/Paint.h"

#include <QWidget>

class QBoxLayout;

// A rounded box in theme colours around whatever its layout holds: the fill,
// and a 1-point outline when one is given. The colours are read each time it
// paints, so it follows the appearance.
class RoundedPanel : public QWidget {
  Q_OBJECT

 public:
  RoundedPanel(double radius, Paint::Color fill, Paint::Color stroke = {}, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
  Paint::Color fill_;
  Paint::Color stroke_;
};
