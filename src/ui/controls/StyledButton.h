#pragma once

#include "ui/controls/ButtonStyles.h"

#include <QAbstractButton>

#include <functional>

// A button drawn in one of the button styles, with hover and pressed feedback
// (one look) and the disabled dimming of its style. Optionally shows an icon
// of the icon set before its text.
class StyledButton : public QAbstractButton {
  Q_OBJECT

 public:
  StyledButton(const QString& text, ButtonLook look, QWidget* parent = nullptr);
  StyledButton(const QString& text, ButtonLook look, std::function<void()> action, QWidget* parent = nullptr);

  // A button of `look` framed `height` high, as the tool rows of pages set
  // their buttons beside a field.
  static StyledButton* framed(const QString& text, ButtonLook look, int height, std::function<void()> action);

  void setLook(ButtonLook look);
  const ButtonLook& look() const { return look_; }
  // An icon of the icon set before the text: at `pt` (0: the label's size)
  // and `weight`, `gap` apart from the text.
  void setIconSymbol(const QString& symbol, double pt = 0, Icon::Weight weight = Icon::Weight::Regular,
                     double gap = 6);
  bool hovered() const { return hover_; }

  // What the current state paints, for the looks' tests.
  double backgroundOpacity() const;
  double controlOpacity() const;
  QColor backgroundColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  bool highlighted() const;
  double iconPt() const;
  double iconWidth() const;
  // The label's own width at a button width, inside the padding and the icon.
  double labelRoom(double width) const;
  // The wrapped label's height at a label width.
  double wrappedHeight(double room) const;

  ButtonLook look_;
  QString symbol_;
  double iconPt_ = 0;
  Icon::Weight iconWeight_ = Icon::Weight::Regular;
  double iconGap_ = 6;
  bool hover_ = false;
};
