#pragma once

#include <QFont>
#include <QStringList>

// Fits a text into a few lines of a width the way a label with a line limit
// and a smallest scale does: wrapped at the full size when it fits, else at
// the largest size down to the smallest scale that fits, else at the smallest
// size cut at the end with an ellipsis.
//
// Only the part of the text that can be shown is laid out, so a text of any
// length costs about as much as a short one.
namespace TextFit {

struct Result {
  double pt = 0;      // the size drawn
  QStringList lines;  // the lines drawn, the last with its ellipsis when cut
  bool cut = false;
  double lineHeight = 0;
};

Result fit(const QString& text, double width, double pt, QFont::Weight weight, int maxLines,
           double minScale);

}  // namespace TextFit
