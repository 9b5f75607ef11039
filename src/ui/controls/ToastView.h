#pragma once

#include <QWidget>

// The toast pill: the text in the page's colours inverted, with 28 points of
// empty space below the pill. Shown at its fitting size.
class ToastView : public QWidget {
  Q_OBJECT

 public:
  explicit ToastView(const QString& text, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QRectF pillRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};
