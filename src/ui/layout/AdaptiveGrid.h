#pragma once

#include "ui/layout/AdaptiveLayout.h"

// As many columns as fit with cells at least `minItemWidth` wide and
// `spacing` apart in both directions; each child keeps its own height at the
// top of its row. The children keep the order they were added in.
class AdaptiveGrid : public AdaptiveLayout {
  Q_OBJECT

 public:
  AdaptiveGrid(double minItemWidth, double spacing, QWidget* parent = nullptr);

  LayoutMath::Placement placement(double width) const override;

 protected:
  double naturalWidth() const override;
  double minimumWidth() const override;

 private:
  LayoutMath::Grid grid_;
};
