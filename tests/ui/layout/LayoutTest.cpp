/*
 * Fixes the layout arithmetic on plain numbers, then checks that the widget layouts apply it to
 * real widgets. The geometry functions take child sizes, or a callback giving a child's height,
 * and return a frame per child with the total size, so those tests need no widgets. Most of the
 * widget tests call setGeometry() on a layout directly, without showing its host; the wide or
 * narrow switch is the one that is shown.
 */
#include "ui/layout/FlowLayout.h"
#include "ui/layout/LayoutMath.h"
#include "ui/layout/UniformCardGrid.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/layout/WideOrNarrow.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LayoutMath;

namespace {

// The list is captured by value, so the callback may outlive the argument. It ignores the width
// and does not check the index: the list needs an entry for each child asked about.
HeightAt heights(QList<double> h) {
  return [h](int i, double) { return h[i]; };
}

QList<QSizeF> widths(std::initializer_list<double> w, double h = 20) {
  QList<QSizeF> out;
  for (double x : w) out.append(QSizeF(x, h));
  return out;
}

TEST(FlowLayoutGeometry, WrapsWhenTheNextChildWouldPassTheMeasuredWidth) {
  // Three children 100 wide in 300 with spacing 8: the third would end at 316.
  const Placement p = flow({QSizeF(100, 20), QSizeF(100, 30), QSizeF(100, 20)}, 300, 8);
  EXPECT_EQ(p.frames[0].topLeft(), QPointF(0, 0));
  EXPECT_EQ(p.frames[1].topLeft(), QPointF(108, 0));
  EXPECT_EQ(p.frames[2].topLeft(), QPointF(0, 38));  // the taller of the first two + 8
  // The width is the whole limit, not the 208 the first row uses; the height is 38 + 20.
  EXPECT_EQ(p.size, QSizeF(300, 58));
}

TEST(FlowLayoutGeometry, ThreeChildren120WideMakeTwoRowsIn300) {
  // Two children take 120 + 8 + 120 = 248; a third would end at 376, past 300.
  const Placement p = flow(widths({120, 120, 120}), 300, 8);
  EXPECT_EQ(p.frames[1].topLeft(), QPointF(128, 0));
  EXPECT_EQ(p.frames[2].topLeft(), QPointF(0, 28));
  EXPECT_EQ(p.size, QSizeF(300, 48));
}

TEST(FlowLayoutGeometry, WithoutUsableWidthEverythingStaysOnOneRow) {
  // NaN compares false with every number, so a plain test for a limit of 0 or less would let it
  // through.
  for (double limit : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    const Placement p = flow(widths({100, 50, 70}), limit, 8);
    // The third child starts at 100 + 8 + 50 + 8 = 166 and ends at 236, which is also the reported
    // width.
    EXPECT_EQ(p.frames[2].topLeft(), QPointF(166, 0));
    EXPECT_EQ(p.size, QSizeF(236, 20));  // no spacing after the last child
  }
}

TEST(FlowLayoutGeometry, ChildWiderThanTheLimitSitsAloneAtItsOwnWidth) {
  const Placement p = flow(widths({50, 400, 50}), 300, 8);
  // The child keeps its 400 and is not squeezed to 300; the next one starts a new row at 28 + 20 +
  // 8 = 56.
  EXPECT_EQ(p.frames[1], QRectF(0, 28, 400, 20));
  EXPECT_EQ(p.frames[2].topLeft(), QPointF(0, 56));
}

// Words of a text that goes on under itself: neighbours 8 apart on a line,
// the lines 2 apart.
TEST(FlowLayoutGeometry, LinesCanStandCloserThanNeighbours) {
  // The last argument is the gap between lines. The third child would end at 236, past 200, so it
  // wraps to 18 + 2 = 20.
  const Placement p = flow({QSizeF(100, 16), QSizeF(60, 18), QSizeF(60, 16)}, 200, 8, 2);
  EXPECT_EQ(p.frames[1].topLeft(), QPointF(108, 0));
  EXPECT_EQ(p.frames[2].topLeft(), QPointF(0, 20));  // the taller of the first two + 2
  EXPECT_EQ(p.size, QSizeF(200, 36));
}

TEST(FlowLayoutGeometry, WithoutChildrenIsEmpty) {
  EXPECT_EQ(flow({}, 0, 8).size, QSizeF(0, 0));
  EXPECT_EQ(flow({}, 250, 8).size, QSizeF(250, 0));
}

// A weight of 0 makes a column take the fixed width at the same index. The fixed list may be
// shorter than the weights; a missing entry counts as 0.
struct WidthCase {
  QList<double> weights, fixed;
  double spacing, total;
  QList<double> expected;
};

TEST(WeightedColumnsGeometry, ColumnWidthsFollowWeightsAndFixedWidths) {
  // Gaps and fixed widths come off the total first, and the rest is shared by weight. In the first
  // case 500 - 2 * 10 - 120 leaves 360, split 1 to 2 into 120 and 240.
  const WidthCase cases[] = {
      {{1, 0, 2}, {0, 120}, 10, 500, {120, 120, 240}},
      {{1, 0, 2}, {0, 120}, 20, 800, {213.3333, 120, 426.6667}},
      {{0, 0}, {80, 120}, 10, 50, {80, 120}},     // all fixed, whatever the total
      {{1, 1}, {}, 16, 600, {292, 292}},
      {{1, 0}, {}, 10, 210, {200, 0}},            // a weight 0 without fixed entry
      {{1, 0, 1}, {0, 500}, 10, 300, {0, 500, 0}}, // the free width never goes below 0
      {{}, {}, 10, 500, {}},
  };
  for (const WidthCase& c : cases) {
    const QList<double> got = columnWidths(c.weights, c.fixed, c.spacing, c.total);
    ASSERT_EQ(got.size(), c.expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.001) << "total " << c.total;
  }
}

TEST(WeightedColumnsGeometry, StacksBelowStackBelowAndShowsColumnsFromIt) {
  const Columns c{{1, 1}, {}, 16, 500};
  // One point below the limit of 500 the children stack at full width: the second starts at 30 +
  // 16 = 46 and ends at 96.
  const Placement stacked = columns(c, 499, 2, heights({30, 50}));
  EXPECT_EQ(stacked.frames[1], QRectF(0, 46, 499, 50));
  EXPECT_EQ(stacked.size, QSizeF(499, 96));
  // The limit itself already gives columns, each (500 - 16) / 2 = 242 wide, the second starting at
  // 258.
  const Placement side = columns(c, 500, 2, heights({30, 50}));
  EXPECT_EQ(side.frames[1], QRectF(258, 0, 242, 50));
  EXPECT_EQ(side.size, QSizeF(500, 50));  // as tall as the tallest column
}

TEST(WeightedColumnsGeometry, ExtraChildrenTakeTheLastColumnsWidthToItsRight) {
  const Columns c{{1, 1}, {}, 16, 0};
  const Placement p = columns(c, 600, 3, heights({10, 10, 10}));
  // Two columns of 292 fill the 600, so a third child lands at 2 * (292 + 16) = 616, beyond the
  // given width.
  EXPECT_EQ(p.frames[2], QRectF(616, 0, 292, 10));
}

TEST(WeightedColumnsGeometry, WithoutUsableWidthWorksWithAtLeast800) {
  // Without a usable width the larger of 800 and the stacking limit is taken, so the columns start
  // side by side. A usable width is kept even below the limit, as 640 is.
  EXPECT_EQ(columnsWidth(Columns{{1}, {}, 0, 500}, 0), 800);
  EXPECT_EQ(columnsWidth(Columns{{1}, {}, 0, 900}, std::nan("")), 900);
  EXPECT_EQ(columnsWidth(Columns{{1}, {}, 0, 900}, 640), 640);
}

TEST(UniformCardGridGeometry, ColumnsFollowTheWidth) {
  // Cells at least 200 wide, at most 3 columns, gaps of 12: two columns need 412 and three need
  // 624.
  const Grid g{200, 3, 12};
  EXPECT_EQ(gridColumns(g, 500), 2);
  EXPECT_EQ(gridColumns(g, 700), 3);
  EXPECT_EQ(gridColumns(g, 100), 1);
  EXPECT_EQ(gridColumns(g, 1e9), 3);
  // Converting a double this large to int is undefined, so the count has to be limited before it
  // becomes an int.
  EXPECT_EQ(gridColumns(g, 1e300), 3);
}

TEST(UniformCardGridGeometry, CardWidthAndNaturalWidthOfTheExamples) {
  const Grid g{220, 3, 16};
  const GridCell wide = gridCell(g, 700, 1, heights({10}));
  EXPECT_EQ(wide.columns, 3);
  // Three columns need 3 * 220 + 2 * 16 = 692, so 700 holds them and each gets (700 - 32) / 3. An
  // unmeasured width of 0 yields that same 692 below.
  EXPECT_NEAR(wide.width, 222.6667, 0.001);
  const GridCell two = gridCell(g, 500, 1, heights({10}));
  EXPECT_EQ(two.columns, 2);
  EXPECT_DOUBLE_EQ(two.width, 242);
  EXPECT_EQ(gridWidth(g, 0), 692);
}

TEST(UniformCardGridGeometry, EveryCellIsAsTallAsTheTallestChild) {
  const Grid g{200, 3, 12};
  // The 90 in the first row also sets the height of the second, which starts at 90 + 12 = 102.
  const Placement p = grid(g, 700, 5, heights({40, 90, 40, 40, 40}));
  ASSERT_EQ(p.frames.size(), 5);
  EXPECT_EQ(p.frames[3].topLeft(), QPointF(0, 102));  // second row, first cell
  EXPECT_EQ(p.frames[4].height(), 90);
  EXPECT_EQ(p.size.height(), 2 * 90 + 12);
  EXPECT_EQ(grid(g, 700, 0, heights({})).size.height(), 0);
}

TEST(UniformCardGridGeometry, NarrowerThanOneCardStillGivesOneFullWidthColumn) {
  const Placement p = grid(Grid{200, 3, 12}, 150, 2, heights({10, 10}));
  // The least cell width gives way: the single column shrinks to 150 rather than overflow.
  EXPECT_EQ(p.frames[0].width(), 150);
  EXPECT_EQ(p.frames[1].topLeft(), QPointF(0, 22));
}

TEST(TopAlignedGridGeometry, AsManyColumnsAsFitEachCellAtItsOwnHeight) {
  // The largest int leaves the number of columns to the width alone.
  const Grid adaptive{300, std::numeric_limits<int>::max(), 14};
  // 700 holds two cells of 343; the rows are as tall as their tallest cell.
  const Placement p = topAlignedGrid(adaptive, 700, 3, heights({100, 140, 60}));
  ASSERT_EQ(p.frames.size(), 3);
  EXPECT_EQ(p.frames[0], QRectF(0, 0, 343, 100));
  EXPECT_EQ(p.frames[1], QRectF(357, 0, 343, 140));
  EXPECT_EQ(p.frames[2], QRectF(0, 154, 343, 60));
  EXPECT_EQ(p.size, QSizeF(700, 214));
  // Narrower than one cell: one column over the whole width; wide: four.
  EXPECT_EQ(topAlignedGrid(adaptive, 200, 2, heights({10, 10})).frames[1], QRectF(0, 24, 200, 10));
  // Four cells need 4 * 300 + 3 * 14 = 1242, so the fourth still stands in the first row.
  EXPECT_EQ(topAlignedGrid(adaptive, 1300, 4, heights({1, 1, 1, 1})).frames[3].top(), 0);
  EXPECT_EQ(topAlignedGrid(adaptive, 700, 0, heights({})).size, QSizeF(700, 0));
}

TEST(WideOrNarrowChoice, WideBeforeMeasuringAndFromTheMinimumWidth) {
  // A width of 0 stands for not measured yet and counts as wide.
  EXPECT_TRUE(showsWide(0, 400));
  EXPECT_FALSE(showsWide(399, 400));
  EXPECT_TRUE(showsWide(400, 400));
}

// The layouts hand the same geometry to real widgets.
QWidget* fixedBox(int w, int h) {
  // Made without a parent; the layout it is added to gives it to the host, which then deletes it.
  auto* box = new QWidget;
  box->setFixedSize(w, h);
  return box;
}

TEST(AdaptiveLayouts, FlowLayoutPlacesWidgetsAndReportsHeightForWidth) {
  QWidget host;
  auto* layout = new FlowLayout(8, &host);
  QWidget* a = fixedBox(100, 20);
  QWidget* b = fixedBox(100, 30);
  QWidget* c = fixedBox(100, 20);
  layout->addWidget(a);
  layout->addWidget(b);
  layout->addWidget(c);
  EXPECT_TRUE(layout->hasHeightForWidth());
  EXPECT_EQ(layout->heightForWidth(300), 58);
  // At 400 all three fit, ending at 316, so the height is that of the tallest, 30.
  EXPECT_EQ(layout->heightForWidth(400), 30);
  layout->setGeometry(QRect(0, 0, 300, 58));
  EXPECT_EQ(b->geometry(), QRect(108, 0, 100, 30));
  EXPECT_EQ(c->geometry(), QRect(0, 38, 100, 20));
}

TEST(AdaptiveLayouts, WeightedColumnsStackOnANarrowHost) {
  QWidget host;
  // Three columns but only two children: the empty third still takes its share. At 500 the first
  // gets 360 / 3 = 120, which puts the second at 130.
  auto* layout = new WeightedColumns({1, 0, 2}, {0, 120}, 10, 400, &host);
  QWidget* a = new QWidget;
  QWidget* b = new QWidget;
  a->setMinimumHeight(40);
  b->setMinimumHeight(60);
  layout->addWidget(a);
  layout->addWidget(b);
  layout->setGeometry(QRect(0, 0, 500, 60));
  EXPECT_EQ(a->geometry().width(), 120);
  EXPECT_EQ(b->geometry().x(), 130);
  EXPECT_EQ(b->geometry().width(), 120);
  layout->setGeometry(QRect(0, 0, 300, 200));
  EXPECT_EQ(a->geometry().width(), 300);
  EXPECT_EQ(b->geometry().y(), a->geometry().height() + 10);
}

TEST(AdaptiveLayouts, UniformCardGridGivesEveryCardTheCellWidth) {
  QWidget host;
  auto* layout = new UniformCardGrid(200, 3, 12, &host);
  QList<QWidget*> cards;
  for (int i = 0; i < 5; ++i) {
    cards.append(new QWidget);
    cards.last()->setMinimumHeight(50);
    layout->addWidget(cards.last());
  }
  layout->setGeometry(QRect(0, 0, 500, 200));
  // At 500 two columns fit, each (500 - 12) / 2 = 244 wide, so the second starts at 256.
  EXPECT_EQ(cards[1]->geometry().x(), 256);
  EXPECT_EQ(cards[1]->geometry().width(), 244);
  EXPECT_EQ(cards[2]->geometry().y(), cards[0]->geometry().height() + 12);
}

TEST(AdaptiveLayouts, WideOrNarrowSwitchesWithItsWidth) {
  auto* wide = new QWidget;
  auto* narrow = new QWidget;
  WideOrNarrow w(400, wide, narrow);
  EXPECT_TRUE(w.showsWide());
  w.resize(300, 100);
  // Lets show() deliver the resize and make the children visible without a window appearing on the
  // screen.
  w.setAttribute(Qt::WA_DontShowOnScreen);
  w.show();
  EXPECT_FALSE(w.showsWide());
  EXPECT_TRUE(narrow->isVisible());
  EXPECT_FALSE(wide->isVisible());
  w.resize(400, 100);
  EXPECT_TRUE(w.showsWide());
}

}  // namespace
