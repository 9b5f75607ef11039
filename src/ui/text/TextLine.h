#pragma once

#include "ui/paint/LineCache.h"
#include "ui/paint/Paint.h"

#include <QFont>
#include <QWidget>

#include <optional>
#include <utility>

// One line of plain text, elided at the end when it does not fit. The text is
// measured once when it changes and the cut text kept for the width it was
// cut for: setting the same text again or repainting costs nothing, however
// long the text.
class TextLine : public QWidget {
  Q_OBJECT

 public:
  TextLine(double pt, QFont::Weight weight, Paint::Color colour, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setColour(Paint::Color colour);
  void setUnderline(bool on);
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
  // Widest the line asks for; 0 means its text width.
  void setMaxWidth(int width);
  // Digits of equal width, so that a changing number keeps its width.
  void setTabularDigits(bool on);
  // Fills its box in this colour, which must be the one behind it: a text
  // redrawn every second (a rate) then repaints alone, not the card under it.
  void setBackground(Paint::Color colour);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The widest minimumSizeHint() asks for, whatever the text.
  int widestMinimumWidth() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  const QFont& font() const;
  void remeasure();
  int advance() const;
  const QString& shownAt(int width) const;

  QString text_;
  // Made once per size and weight: a font made anew looks its engine up again each
  // time it is measured or drawn, which a rate drawn every second repeats.
  mutable std::optional<QFont> font_;
  mutable std::optional<int> advance_;
  mutable std::optional<std::pair<int, QString>> elided_;
  // The tabular digits and the runs between them, shaped once: a rate drawn
  // every second then draws kept glyphs instead of shaping each digit again.
  mutable LineCache digits_;
  double pt_;
  QFont::Weight weight_;
  Paint::Color colour_;
  Paint::Color background_;
  bool underline_ = false;
  bool tabular_ = false;
  int maxWidth_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};
