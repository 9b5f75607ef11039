#pragma once

#include <QAbstractButton>
#include <QPainterPath>

#include <functional>

class QBoxLayout;

// A plain button whose label is a row of child views: the whole rectangle takes
// clicks, and it lies on Theme.accentSoft while the pointer is over it (a plain
// rectangle, no fade). Base of the hover-highlighted rows.
class HoverButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit HoverButton(std::function<void()> action, QWidget* parent = nullptr);

  bool hovered() const { return hover_; }
  // The area the hover fill covers, in the button's coordinates (the whole
  // rectangle by default): a button at the top of a rounded card fills only
  // what lies inside the card's corners.
  void setHoverShape(std::function<QPainterPath()> shape) { shape_ = std::move(shape); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  // Child views added after this call ignore the mouse, so clicks reach the button.
  void adoptChildren();
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hover_ = false;
  std::function<QPainterPath()> shape_;
};

// Any content as a plain full-width button that highlights while hovered.
class LookHoverButton : public HoverButton {
  Q_OBJECT

 public:
  LookHoverButton(std::function<void()> action, QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 private:
  QWidget* content_;
};
