#pragma once

#include <QWidget>

// Shows the wide content while its width is unknown (0) or at least
// `wideMinWidth`, else the narrow one. Its height follows the shown content.
class WideOrNarrow : public QWidget {
  Q_OBJECT

 public:
  WideOrNarrow(double wideMinWidth, QWidget* wide, QWidget* narrow, QWidget* parent = nullptr);

  bool showsWide() const { return wideShown_; }
  QWidget* shown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static int heightOf(QWidget* w, int width);
  void choose(int width);

  double wideMinWidth_;
  QWidget* wide_;
  QWidget* narrow_;
  bool wideShown_ = true;
};
