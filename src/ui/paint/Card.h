#pragma once

#include <QWidget>

class QVBoxLayout;

// The card surface: a rounded panel in Theme.surface with a Theme.cardBorder
// hairline drawn over its content. It adds no inset of its own (a shop card
// does) and does not clip what it holds.
class Card : public QWidget {
  Q_OBJECT

 public:
  explicit Card(double radius = 16, QWidget* parent = nullptr);

  // Puts `content` on a card of `radius`, flush with the outline.
  static Card* wrap(QWidget* content, double radius = 16);
  // A page section on a card: `h` points of inset left and right, `v` above
  // and below, the content at the top-left, the card over the full width.
  static Card* shopCard(QWidget* content, double h, double v);

  double radius() const { return radius_; }
  QVBoxLayout* body() const { return body_; }

  // Paints the surface (behind) or the outline (over) of a card into `rect`.
  static void paintSurface(QPainter& p, const QRectF& rect, double radius);
  static void paintOutline(QPainter& p, const QRectF& rect, double radius);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  class Outline;
  double radius_;
  QVBoxLayout* body_;
  Outline* outline_ = nullptr;
};
