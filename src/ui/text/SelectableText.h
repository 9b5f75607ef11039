#pragma once

#include "base/WidthCache.h"
#include "ui/paint/Paint.h"

#include <QLabel>

// A text the user can select and copy (an e-mail address, an invitation code
// or link): always plain text, never a link, in a theme colour read each time
// it is drawn. Optionally wraps onto at most `maxLines` lines.
//
// A text from the core can be a megabyte long: the label shows a start of it
// of TextBounds::kMaxSelectableCharacters and keeps its heights at the last
// few widths asked for; with a line limit, a text that runs past its lines
// is as tall as the limit, found from a start of it. text() is the whole
// text; what is selected and copied is from the part shown.
class SelectableText : public QLabel {
  Q_OBJECT

 public:
  SelectableText(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
                 QWidget* parent = nullptr);

  // Hide QLabel's: set and read the text through this class.
  void setText(const QString& text);
  QString text() const { return text_; }

  // Wraps onto at most this many lines (0: one line, no wrapping).
  void setMaxLines(int lines);

  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Whether the text shown runs past maxLines_ lines at the width, found
  // from a start of it that just does.
  bool runsPast(int width) const;

  Paint::Color colour_;
  QString text_;
  int maxLines_ = 0;
  mutable WidthCache<int> heights_;
};
