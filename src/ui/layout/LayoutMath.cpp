/*
 * Computes frames for wrapping lines, weighted columns and grids from plain widths, gaps and
 * heights. The functions keep no state between calls. Those that measure settle a child's width
 * first and then ask heightAt for it once per placement, because the height may depend on that
 * width. Gaps lie only between neighbours, so the running positions that add one after each child
 * or row drop the last one from the reported size.
 */
#include "ui/layout/LayoutMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LayoutMath {

namespace {

bool usable(double width) { return std::isfinite(width) && width > 0; }

}  // namespace

Placement flow(const QList<QSizeF>& ideal, double limit, double spacing,
               std::optional<double> lineSpacing) {
  const double rowLimit = usable(limit) ? limit : std::numeric_limits<double>::max();
  const double between = lineSpacing.value_or(spacing);
  Placement out;
  double x = 0, y = 0, rowHeight = 0, widest = 0;
  for (const QSizeF& s : ideal) {
    // A child wider than the limit stays where it is when it starts a line, as a new line would
    // not help. With limit 100 and spacing 10, widths 40 and 50 share a line, since 50 + 50 just
    // fits; a third of 30 wraps.
    if (x > 0 && x + s.width() > rowLimit) {
      y += rowHeight + between;
      x = 0;
      rowHeight = 0;
    }
    out.frames.append(QRectF(QPointF(x, y), s));
    // Taken before the spacing is added, so the gap after the last child does not count.
    widest = std::max(widest, x + s.width());
    x += s.width() + spacing;
    rowHeight = std::max(rowHeight, s.height());
  }
  out.size = QSizeF(usable(limit) ? limit : widest, ideal.isEmpty() ? 0 : y + rowHeight);
  return out;
}

QList<double> columnWidths(const QList<double>& weights, const QList<double>& fixed, double spacing,
                           double total) {
  QList<double> out;
  const qsizetype n = weights.size();
  if (n == 0) return out;
  auto fixedAt = [&](qsizetype i) { return i < fixed.size() ? fixed[i] : 0.0; };
  double fixedSum = 0, weightSum = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (weights[i] == 0) fixedSum += fixedAt(i);
    weightSum += weights[i];
  }
  // Weights 0, 1, 3 with a fixed 100 first, spacing 10 and total 520 leave 520 - 100 - 20 = 400,
  // giving widths 100, 100 and 300.
  double free = total - fixedSum - double(n - 1) * spacing;
  if (!(free > 0)) free = 0;  // also catches NaN
  weightSum = std::max(weightSum, 0.0001);
  for (qsizetype i = 0; i < n; ++i)
    out.append(weights[i] == 0 ? fixedAt(i) : weights[i] * free / weightSum);
  return out;
}

double columnsWidth(const Columns& c, double offered) {
  return usable(offered) ? offered : std::max(c.stackBelow, 800.0);
}

Placement columns(const Columns& c, double width, int count, const HeightAt& heightAt) {
  Placement out;
  // Without a finite width there are no frames and the size stays invalid; no child is measured.
  if (!std::isfinite(width)) return out;
  if (width < c.stackBelow) {
    double y = 0;
    for (int i = 0; i < count; ++i) {
      const double h = heightAt(i, width);
      out.frames.append(QRectF(0, y, width, h));
      y += h + c.spacing;
    }
    out.size = QSizeF(width, count == 0 ? 0 : y - c.spacing);
    return out;
  }
  const QList<double> widths = columnWidths(c.weights, c.fixed, c.spacing, width);
  double x = 0, tallest = 0;
  for (int i = 0; i < count; ++i) {
    // Callers always give at least one weight; without one a child keeps no width.
    const double w = widths.isEmpty() ? 0 : widths[std::min<qsizetype>(i, widths.size() - 1)];
    const double h = heightAt(i, w);
    out.frames.append(QRectF(x, 0, w, h));
    tallest = std::max(tallest, h);
    x += w + c.spacing;
  }
  out.size = QSizeF(width, tallest);
  return out;
}

double gridWidth(const Grid& g, double offered) {
  if (usable(offered)) return offered;
  return g.maxColumns * g.minItemWidth + (g.maxColumns - 1) * g.spacing;
}

int gridColumns(const Grid& g, double width) {
  // n columns need n items and n - 1 gaps; one more gap on both sides turns that into a plain
  // division. With items of 200 and gaps of 10, a width of 620 gives 630 / 210 = 3 columns, 619
  // only 2. The lower bound of 1 keeps the divisor from being zero.
  const double q = (width + g.spacing) / std::max(g.minItemWidth + g.spacing, 1.0);
  int c = g.maxColumns;
  // A quotient beyond the integer range counts like an infinite one.
  if (std::isfinite(q) && q < double(std::numeric_limits<int>::max()))
    c = std::min(g.maxColumns, int(std::trunc(q)));
  // Callers divide by the column count, so even a grid narrower than one item has one.
  return std::max(c, 1);
}

GridCell gridCell(const Grid& g, double width, int count, const HeightAt& heightAt) {
  GridCell cell;
  cell.columns = gridColumns(g, width);
  cell.width = (width - (cell.columns - 1) * g.spacing) / cell.columns;
  for (int i = 0; i < count; ++i) cell.rowHeight = std::max(cell.rowHeight, heightAt(i, cell.width));
  return cell;
}

Placement grid(const Grid& g, double width, int count, const HeightAt& heightAt) {
  Placement out;
  const GridCell cell = gridCell(g, width, count, heightAt);
  for (int i = 0; i < count; ++i) {
    const int row = i / cell.columns, column = i % cell.columns;
    out.frames.append(QRectF(column * (cell.width + g.spacing), row * (cell.rowHeight + g.spacing),
                             cell.width, cell.rowHeight));
  }
  // Rounds up, so 7 children in 3 columns make 3 rows, and no children make none.
  const int rows = (count + cell.columns - 1) / cell.columns;
  out.size = QSizeF(width, rows == 0 ? 0 : rows * cell.rowHeight + (rows - 1) * g.spacing);
  return out;
}

Placement topAlignedGrid(const Grid& g, double width, int count, const HeightAt& heightAt) {
  Placement out;
  const int columns = gridColumns(g, width);
  const double cellWidth = (width - (columns - 1) * g.spacing) / columns;
  double top = 0;
  for (int first = 0; first < count; first += columns) {
    double rowHeight = 0;
    for (int i = first; i < count && i < first + columns; ++i) {
      const double h = heightAt(i, cellWidth);
      out.frames.append(QRectF((i - first) * (cellWidth + g.spacing), top, cellWidth, h));
      rowHeight = std::max(rowHeight, h);
    }
    // The next row can only be placed once every child of this one is measured.
    top += rowHeight + g.spacing;
  }
  out.size = QSizeF(width, count == 0 ? 0 : top - g.spacing);
  return out;
}

bool showsWide(double measuredWidth, double wideMinWidth) {
  return measuredWidth == 0 || measuredWidth >= wideMinWidth;
}

}  // namespace LayoutMath
