#pragma once

#include "ui/layout/AdaptiveLayout.h"

// Cards of equal width in as many columns as fit (at most `maxColumns`), every
// cell as tall as the tallest card.
class UniformCardGrid : public AdaptiveLayout {
  Q_OBJECT

 public:
  UniformCardGrid(double minItemWidth, int maxColumns, double spacing, QWidget* parent = nullptr);

  const LayoutMath::Grid& grid() const { return grid_; }
  LayoutMath::Placement placement(double width) const override;

 protected:
  double naturalWidth() const override;
  double minimumWidth() const override;

 private:
  LayoutMath::Grid grid_;
};
