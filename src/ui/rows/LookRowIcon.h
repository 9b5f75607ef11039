#pragma once

#include "ui/paint/Paint.h"

#include <QWidget>

// The 33-point square icon tile at the start of a row.
class LookRowIcon : public QWidget {
  Q_OBJECT

 public:
  LookRowIcon(const QString& icon, Paint::Color color, QWidget* parent = nullptr);

  void setColor(Paint::Color color);
  QColor color() const { return color_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  Paint::Color color_;
};
