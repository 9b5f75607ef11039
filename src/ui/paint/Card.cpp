/*
 * Builds a rounded panel from two layers: the widget's own paint event fills the surface beneath
 * its children, and a child widget as large as the card strokes the hairline above them. Content
 * goes into a vertical layout, but the outline stays out of it, so the resize handler sizes it by
 * hand. New children land on top of the stack, which is why adding one raises the outline again.
 */
#include "ui/paint/Card.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

// The hairline lies over the card's content, so it is a transparent child kept
// on top of its siblings.
class Card::Outline : public QWidget {
 public:
  Outline(Card* card) : QWidget(card), card_(card) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Card::paintOutline(p, rect(), card_->radius());
  }

 private:
  Card* card_;
};

Card::Card(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  body_ = new QVBoxLayout(this);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(0);
  outline_ = new Outline(this);
  outline_->raise();
}

Card* Card::wrap(QWidget* content, double radius) {
  auto* card = new Card(radius);
  card->body()->addWidget(content);
  return card;
}

Card* Card::shopCard(QWidget* content, double h, double v) {
  auto* card = new Card(16);
  card->body()->setContentsMargins(int(h), int(v), int(h), int(v));
  // Only the vertical alignment is set, so the content still takes the full width and spare height
  // stays below it.
  card->body()->addWidget(content, 0, Qt::AlignTop);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return card;
}

void Card::paintSurface(QPainter& p, const QRectF& rect, double radius) {
  Paint::fill(p, rect, radius, Theme::surface());
}

void Card::paintOutline(QPainter& p, const QRectF& rect, double radius) {
  Paint::stroke(p, rect, radius, Theme::cardBorder());
}

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSurface(p, rect(), radius_);
}

void Card::resizeEvent(QResizeEvent* event) {
  outline_->setGeometry(rect());
  outline_->raise();
  QWidget::resizeEvent(event);
}

void Card::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // The layout and the outline itself arrive here from the constructor before outline_ is
  // assigned, hence the null test.
  if (event->added() && outline_ && event->child() != outline_) outline_->raise();
}
