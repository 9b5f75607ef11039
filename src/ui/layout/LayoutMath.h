#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// The geometry of the adaptive containers, free of widgets so that it can be
// checked with plain numbers. All lengths are points (logical pixels) as
// floating values; positions are relative to the container's top-left corner.
namespace LayoutMath {

// Measures child i at a given width and answers its height.
using HeightAt = std::function<double(int index, double width)>;

struct Placement {
  QList<QRectF> frames;  // one per child, in child order
  QSizeF size;           // the container's size
};

// Children at their ideal sizes, left to right, wrapping onto a new line when a
// child that is not first on its line would pass `limit`. A limit that is not
// finite or not above 0 never wraps. The width is the limit when usable, else
// the widest line. Lines are `lineSpacing` apart, when given, else `spacing`.
Placement flow(const QList<QSizeF>& ideal, double limit, double spacing,
               std::optional<double> lineSpacing = std::nullopt);

// Column widths for a total width: columns of weight exactly 0 take their
// fixed entry (0 when missing); the rest share what is left after the fixed
// widths and the gaps (never below 0) by weight.
QList<double> columnWidths(const QList<double>& weights, const QList<double>& fixed, double spacing,
                           double total);

struct Columns {
  QList<double> weights;
  QList<double> fixed;
  double spacing = 0;
  double stackBelow = 0;
};

// The width the columns work with when the offered width is unusable.
double columnsWidth(const Columns& c, double offered);

// Below `stackBelow` the children stack at full width, `spacing` apart;
// otherwise child i takes column i (the last column beyond it) and the
// container is as tall as its tallest child.
Placement columns(const Columns& c, double width, int count, const HeightAt& heightAt);

struct Grid {
  double minItemWidth = 0;
  int maxColumns = 1;
  double spacing = 0;
};

struct GridCell {
  int columns = 1;
  double width = 0;
  double rowHeight = 0;
};

// The width a grid works with when the offered width is unusable.
double gridWidth(const Grid& g, double offered);
int gridColumns(const Grid& g, double width);
GridCell gridCell(const Grid& g, double width, int count, const HeightAt& heightAt);

// Equal cells filled row by row; every cell is as tall as the tallest child
// measured at the cell width.
Placement grid(const Grid& g, double width, int count, const HeightAt& heightAt);

// Equal cells filled row by row, each as tall as its own child and at the top
// of its row; a row is as tall as its tallest cell. With maxColumns unbounded
// this is an adaptive grid: as many columns of minItemWidth as fit.
Placement topAlignedGrid(const Grid& g, double width, int count, const HeightAt& heightAt);

// Whether the wide content shows: before the width is known (0), and from
// `wideMinWidth` on.
bool showsWide(double measuredWidth, double wideMinWidth);

}  // namespace LayoutMath
