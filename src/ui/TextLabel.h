#pragma once

#include "ui/Paint.h"

#include <QWidget>

class QPainter;

// A line or paragraph of plain text that paints itself: never rich text, a
// colour read from the theme each time it is drawn, one line with an ellipsis
// or wrapped onto as many lines as it needs (its height follows the width).
class TextLabel : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { oneLine, wrap };

  TextLabel(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
            QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setColor(Paint::Color colour);
  QColor color() const { return colour_(); }
  void setMode(Mode mode);
  Mode mode() const { return mode_; }
  // Where one line is cut when it does not fit (right by default).
  void setElide(Qt::TextElideMode elide);
  void setAlignment(Qt::Alignment alignment);
  // Space added between wrapped lines.
  void setLineSpacing(double extra);
  // In wrap mode, at most this many lines (0: no limit); the last one shown
  // ends with an ellipsis when text is left over.
  void setMaximumLines(int lines);
  // The text as painted at the current width (with its ellipsis).
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Lines {
    QList<QPair<QString, QPointF>> lines;
    double height = 0;
  };
  // Breaks the text into lines at the width; draws them too when given a painter.
  Lines layoutLines(double width, QPainter* painter = nullptr) const;
  // Where a line of the width starts, by the horizontal alignment.
  double lineOffset(double lineWidth, double width) const;

  QString text_;
  Paint::Color colour_;
  Mode mode_ = Mode::oneLine;
  Qt::TextElideMode elide_ = Qt::ElideRight;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  double lineSpacing_ = 0;
  int maxLines_ = 0;
};
