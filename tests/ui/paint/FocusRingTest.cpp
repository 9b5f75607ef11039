#include "base/Theme.h"
#include "ui/controls/StyledButton.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/rows/KeyValueRow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

class FocusRingLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    Theme::setDark(false);
    Theme::setBrand(std::nullopt);
  }
  void TearDown() override { Theme::setDark(false); }

  // A window showing `content` alone, active, with the keyboard in use.
  void show(QWidget* content, QMargins margins) {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(margins);
    column->addWidget(content);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_Down);
    ASSERT_TRUE(FocusRing::keyboardMode());
  }

  QColor pixel(QWidget* w, QPoint at) {
    const QImage image = window_->grab().toImage();
    return image.pixelColor(w->mapTo(window_.get(), at));
  }

  std::unique_ptr<QWidget> window_;
};

// A button that fills its window has no room around it: the ring lies over
// its own fill, which on a primary button is the ring's colour. A line of the
// surface colour inside the ring keeps the two apart.
TEST_F(FocusRingLooks, ARingOverAPrimaryButtonStandsApartFromItsFill) {
  for (const bool dark : {false, true}) {
    Theme::setDark(dark);
    auto* button = new StyledButton(QStringLiteral("添加规则"), PrimaryButtonStyle{true});
    show(button, QMargins());
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const int y = button->height() / 2;
    EXPECT_EQ(pixel(button, QPoint(1, y)), Theme::focusRing()) << dark;
    const QColor inner = pixel(button, QPoint(int(FocusRing::kWidth), y));
    EXPECT_GE(Theme::contrast(inner, Theme::primary()), 3.0)
        << dark << " " << inner.name().toStdString();
  }
}

// A chosen tile carries a check mark; a tile that only has the keyboard's
// focus has the ring around it and no mark.
TEST_F(FocusRingLooks, AChosenTileLooksDifferentFromAFocusedOne) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setSpacing(10);
  auto* chosen = new SelectTile(true, 110, nullptr, new QLabel(QStringLiteral("月付")));
  auto* focused = new SelectTile(false, 110, nullptr, new QLabel(QStringLiteral("年付")));
  row->addWidget(chosen);
  row->addWidget(focused);
  show(box, QMargins(10, 10, 10, 10));
  focused->setFocusPolicy(Qt::StrongFocus);
  focused->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  // The mark's circle above its check glyph, in each tile's top right corner.
  const auto markAt = [](QWidget* tile) {
    const QRectF mark = SelectTile::markRect(tile->rect());
    return QPoint(int(mark.center().x()), int(mark.top()) + 1);
  };
  EXPECT_EQ(pixel(chosen, markAt(chosen)), Theme::primary());
  EXPECT_NE(pixel(focused, markAt(focused)), Theme::primary());
  // The ring lies outside the focused tile, apart from its own edge.
  EXPECT_EQ(pixel(focused, QPoint(-3, focused->height() / 2)), Theme::focusRing());
  EXPECT_NE(pixel(chosen, QPoint(-3, chosen->height() / 2)), Theme::focusRing());
}

// The chosen tile's mark lies inside the tile's 2-point border with room to
// spare, where the corner curves as much as along the edges: the short tiles
// of the payment methods are mostly corner.
TEST(SelectTileMark, KeepsClearOfTheBorderOfShortAndTallTiles) {
  for (const QSizeF size : {QSizeF(80, 36), QSizeF(140, 38), QSizeF(160, 72)}) {
    const QRectF tile(QPointF(0, 0), size);
    // The border's inside edge lies 2 in from the tile's; 3 more stay clear.
    const QPainterPath clear = Paint::rounded(tile.adjusted(5, 5, -5, -5), 10 - 5);
    QPainterPath mark;
    mark.addEllipse(SelectTile::markRect(tile));
    EXPECT_TRUE(clear.contains(mark)) << size.width() << " x " << size.height();
  }
}

}  // namespace
