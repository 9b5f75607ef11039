#include "ui/layout/UniformCardGrid.h"

UniformCardGrid::UniformCardGrid(double minItemWidth, int maxColumns, double spacing, QWidget* parent)
    : AdaptiveLayout(parent), grid_{minItemWidth, maxColumns, spacing} {}

LayoutMath::Placement UniformCardGrid::placement(double width) const {
  return LayoutMath::grid(grid_, LayoutMath::gridWidth(grid_, width), int(visibleItems().size()),
                          heightFunction());
}

double UniformCardGrid::naturalWidth() const { return LayoutMath::gridWidth(grid_, 0); }

// A grid narrower than one card still shows one column over its whole width.
double UniformCardGrid::minimumWidth() const { return 0; }
