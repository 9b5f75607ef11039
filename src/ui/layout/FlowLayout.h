#pragma once

#include "ui/layout/AdaptiveLayout.h"

// Children at their own size, left to right, wrapping onto new lines;
// neighbours `spacing` apart, lines too unless told otherwise, children
// top-aligned on their line.
class FlowLayout : public AdaptiveLayout {
  Q_OBJECT

 public:
  explicit FlowLayout(double spacing, QWidget* parent = nullptr);

  double spacingValue() const { return spacing_; }
  // The gap between lines, when it is not the gap between neighbours (the
  // words of a text that goes on to a second line).
  void setLineSpacing(double lineSpacing);
  LayoutMath::Placement placement(double width) const override;

 protected:
  double naturalWidth() const override;

 private:
  double spacing_;
  double lineSpacing_;
};
