/*
 * Places the visible items with LayoutMath::columns(), from weights and widths set at
 * construction.
 */
#include "ui/layout/WeightedColumns.h"

WeightedColumns::WeightedColumns(QList<double> weights, QList<double> fixed, double spacing,
                                 double stackBelow, QWidget* parent)
    : AdaptiveLayout(parent), columns_{std::move(weights), std::move(fixed), spacing, stackBelow} {}

LayoutMath::Placement WeightedColumns::placement(double width) const {
  return LayoutMath::columns(columns_, width, int(visibleItems().size()), heightFunction());
}

// 0 counts as no offer, so this is the larger of stackBelow and 800.
double WeightedColumns::naturalWidth() const { return LayoutMath::columnsWidth(columns_, 0); }
