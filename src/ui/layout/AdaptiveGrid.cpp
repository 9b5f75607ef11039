/*
 * Supplies AdaptiveLayout with a grid arrangement: count and heights come from the visible
 * children, and the column limit is int's maximum, so the width decides.
 */
#include "ui/layout/AdaptiveGrid.h"

#include <limits>

AdaptiveGrid::AdaptiveGrid(double minItemWidth, double spacing, QWidget* parent)
    : AdaptiveLayout(parent), grid_{minItemWidth, std::numeric_limits<int>::max(), spacing} {}

LayoutMath::Placement AdaptiveGrid::placement(double width) const {
  // With no width to work with, the grid is measured at the width of one minimum cell.
  const double usable = width > 0 ? width : naturalWidth();
  return LayoutMath::topAlignedGrid(grid_, usable, int(visibleItems().size()), heightFunction());
}

double AdaptiveGrid::naturalWidth() const {
  return grid_.minItemWidth;
}

// Narrower than one cell, the one column takes the whole width.
double AdaptiveGrid::minimumWidth() const {
  return 0;
}
