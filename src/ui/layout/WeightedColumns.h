#pragma once

#include "ui/layout/AdaptiveLayout.h"

// Children side by side in columns sized by weight or fixed width; below
// `stackBelow` they stack vertically at full width.
class WeightedColumns : public AdaptiveLayout {
  Q_OBJECT

 public:
  WeightedColumns(QList<double> weights, QList<double> fixed, double spacing, double stackBelow,
                  QWidget* parent = nullptr);

  const LayoutMath::Columns& columns() const { return columns_; }
  LayoutMath::Placement placement(double width) const override;

 protected:
  double naturalWidth() const override;

 private:
  LayoutMath::Columns columns_;
};
