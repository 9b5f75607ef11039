#pragma once

#include "ui/layout/AdaptiveLayout.h"

// Children at their own size, left to right, wrapping onto new lines; lines and
// neighbours `spacing` apart, children top-aligned on their line.
class FlowLayout : public AdaptiveLayout {
  Q_OBJECT

 public:
  explicit FlowLayout(double spacing, QWidget* parent = nullptr);

  double spacingValue() const { return spacing_; }
  LayoutMath::Placement placement(double width) const override;

 protected:
  double naturalWidth() const override;

 private:
  double spacing_;
};
