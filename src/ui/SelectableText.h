#pragma once

#include "ui/Paint.h"

#include <QLabel>

// A text the user can select and copy (an e-mail address, an invitation code
// or link): always plain text, never a link, in a theme colour read each time
// it is drawn. Optionally wraps onto at most `maxLines` lines.
class SelectableText : public QLabel {
  Q_OBJECT

 public:
  SelectableText(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
                 QWidget* parent = nullptr);

  // Wraps onto at most this many lines (0: one line, no wrapping).
  void setMaxLines(int lines);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Paint::Color colour_;
};
