#pragma once

#include "ui/paint/Paint.h"
#include "ui/text/TextFit.h"

#include <QList>
#include <QWidget>

#include <optional>

// Plain text in a few lines that shrinks before it is cut (TextFit). The fit
// is worked out once per text, size and width and kept, so that repainting or
// setting the same text again costs nothing, whatever the text's length.
class FittedText : public QWidget {
  Q_OBJECT

 public:
  FittedText(double pt, QFont::Weight weight, Paint::Color colour, int maxLines, double minScale,
             QWidget* parent = nullptr);

  // Setting what is already shown changes nothing.
  void setText(const QString& text);
  void setPointSize(double pt);
  QString text() const { return text_; }
  double pointSize() const { return pt_; }
  // What is drawn at the current width.
  const TextFit::Result& shown() const { return fitted(width()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const TextFit::Result& fitted(int width) const;
  void changed();

  QString text_;
  double pt_;
  QFont::Weight weight_;
  Paint::Color colour_;
  int maxLines_;
  double minScale_;
  // The fits of the last two widths asked for: the layout's and the painted one.
  mutable QList<std::pair<int, TextFit::Result>> fits_;
  mutable std::optional<int> hintWidth_;
};
