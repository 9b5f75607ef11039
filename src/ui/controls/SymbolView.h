#pragma once

#include "ui/paint/Paint.h"

#include <QWidget>

// One icon of the icon set as a view, sized like a glyph of the system font
// at `pt`, tinted with a theme colour.
class SymbolView : public QWidget {
  Q_OBJECT

 public:
  SymbolView(const QString& symbol, double pt, Paint::Color color,
             Icon::Weight weight = Icon::Weight::Regular, QWidget* parent = nullptr);

  QString symbol() const { return symbol_; }
  void setColor(Paint::Color color);
  QColor color() const { return color_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  double pt_;
  Paint::Color color_;
  Icon::Weight weight_;
};
