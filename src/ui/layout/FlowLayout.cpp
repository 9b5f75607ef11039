/*
 * Wraps the visible items into lines by handing their ideal sizes to LayoutMath::flow().
 */
#include "ui/layout/FlowLayout.h"

#include <limits>

FlowLayout::FlowLayout(double spacing, QWidget* parent)
    : AdaptiveLayout(parent), spacing_(spacing), lineSpacing_(spacing) {}

void FlowLayout::setLineSpacing(double lineSpacing) {
  lineSpacing_ = lineSpacing;
  invalidate();
}

LayoutMath::Placement FlowLayout::placement(double width) const {
  QList<QSizeF> sizes;
  for (QLayoutItem* item : visibleItems()) sizes.append(idealSize(item));
  return LayoutMath::flow(sizes, width, spacing_, lineSpacing_);
}

double FlowLayout::naturalWidth() const {
  // Without a finite limit nothing wraps, so this is the width of all items on one line.
  return placement(std::numeric_limits<double>::infinity()).size.width();
}
