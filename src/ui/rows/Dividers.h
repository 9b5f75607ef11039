#pragma once

#include <QWidget>

// The hairline between the rows of a card: 1 point of Theme.border across the
// full width.
class CardDivider : public QWidget {
  Q_OBJECT

 public:
  explicit CardDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A 1-point line with space above and below it.
class ShopDivider : public QWidget {
  Q_OBJECT

 public:
  ShopDivider(double top, double bottom, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int top_;
};
