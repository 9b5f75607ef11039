#pragma once

#include "ui/paint/Paint.h"

#include <QWidget>

// A small label: 11-point medium text in the given colour on a Theme.accentSoft
// rounded rectangle, whatever the text colour.
class Chip : public QWidget {
  Q_OBJECT

 public:
  Chip(const QString& text, Paint::Color color, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setColor(Paint::Color color);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  Paint::Color color_;
};

// The chip of the row-style controls; the same look.
class LookChip : public Chip {
  Q_OBJECT

 public:
  using Chip::Chip;
};
