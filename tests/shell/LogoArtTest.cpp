#include "shell/LogoArt.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QImage canvas(int side, const QColor& fill = Qt::transparent) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

// A dark "T" shape on a transparent square.
QImage darkGlyph() {
  QImage image = canvas(256);
  QPainter p(&image);
  p.fillRect(QRect(64, 64, 128, 32), QColor(20, 20, 30));
  p.fillRect(QRect(112, 64, 32, 128), QColor(20, 20, 30));
  return image;
}

// The same glyph in white on a solid blue square tile.
QImage tileLogo() {
  QImage image = canvas(256, QColor(30, 90, 200));
  QPainter p(&image);
  p.fillRect(QRect(64, 64, 128, 32), Qt::white);
  p.fillRect(QRect(112, 64, 32, 128), Qt::white);
  return image;
}

// An orange disc that leaves the corners transparent.
QImage discLogo() {
  QImage image = canvas(256);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 120, 20));
  p.drawEllipse(QRectF(0, 0, 256, 256));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(100, 100, 56, 56));
  return image;
}

int inkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 127 ? 1 : 0;
  return count;
}

}  // namespace

TEST(LogoArt, PixelsAreStraightColoursTopRowFirst) {
  QImage image = canvas(10);
  QPainter(&image).fillRect(QRect(0, 0, 10, 5), QColor(255, 0, 0, 128));
  const auto p = LogoArt::pixels(image, 10);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 10);
  EXPECT_EQ(p->bytes.size(), 400);
  const auto top = p->at(3, 1);
  EXPECT_NEAR(top.r, 1.0, 0.02);
  EXPECT_NEAR(top.a, 128 / 255.0, 0.01);
  EXPECT_EQ(p->at(3, 8).a, 0);
  EXPECT_EQ(p->at(3, 8).r, 0);
}

TEST(LogoArt, DistanceRunsFromZeroToOne) {
  EXPECT_DOUBLE_EQ(LogoArt::distance({0, 0, 0, 1}, {0, 0, 0, 0}), 0);
  EXPECT_NEAR(LogoArt::distance({0, 0, 0, 1}, {1, 1, 1, 1}), 1.0, 1e-12);
}

TEST(LogoArt, TransparentGlyphHasNoBackgroundAndACentredTemplate) {
  const auto p = LogoArt::pixels(darkGlyph(), 192);
  ASSERT_TRUE(p);
  EXPECT_FALSE(LogoArt::background(*p));
  EXPECT_FALSE(LogoArt::squareCorners(*p));

  const auto icon = LogoArt::menuBarTemplate(darkGlyph(), 18);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 36);
  EXPECT_EQ(icon->height(), 36);
  EXPECT_DOUBLE_EQ(icon->devicePixelRatio(), 2.0);
  // Only black with alpha.
  EXPECT_EQ(qRed(icon->pixel(18, 6)), 0);
  // The glyph fills the square up to a margin of a twelfth of its extent.
  EXPECT_GT(qAlpha(icon->pixel(18, 6)), 200);
  EXPECT_EQ(qAlpha(icon->pixel(1, 1)), 0);
  EXPECT_EQ(qAlpha(icon->pixel(34, 34)), 0);
  EXPECT_GT(qAlpha(icon->pixel(4, 6)), 200);
  EXPECT_EQ(qAlpha(icon->pixel(1, 6)), 0);
}

TEST(LogoArt, SolidTileGivesItsColourAndSquareCorners) {
  const auto p = LogoArt::pixels(tileLogo(), 96);
  ASSERT_TRUE(p);
  const auto bg = LogoArt::background(*p);
  ASSERT_TRUE(bg);
  EXPECT_NEAR(bg->r, 30 / 255.0, 0.01);
  EXPECT_NEAR(bg->g, 90 / 255.0, 0.01);
  EXPECT_NEAR(bg->b, 200 / 255.0, 0.01);
  EXPECT_TRUE(LogoArt::squareCorners(*p));

  // The tile vanishes from the template; only the white glyph is ink.
  const auto icon = LogoArt::menuBarTemplate(tileLogo(), 18);
  ASSERT_TRUE(icon);
  const int ink = inkPixels(*icon);
  EXPECT_GT(ink, 100);
  EXPECT_LT(ink, 36 * 36 * 6 / 10);
}

TEST(LogoArt, DiscWithTransparentCornersHasNoSquareCorners) {
  const auto p = LogoArt::pixels(discLogo(), 96);
  ASSERT_TRUE(p);
  EXPECT_FALSE(LogoArt::squareCorners(*p));
  const auto bg = LogoArt::background(*p);
  ASSERT_TRUE(bg);
  EXPECT_NEAR(bg->r, 240 / 255.0, 0.02);
}

TEST(LogoArt, BlankOrNoisyLogosGiveNoTemplate) {
  EXPECT_FALSE(LogoArt::menuBarTemplate(canvas(128), 18));
  EXPECT_FALSE(LogoArt::menuBarTemplate(QImage(), 18));

  QImage noise = canvas(192);
  QRandomGenerator rng(7);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) noise.setPixel(x, y, 0xff000000u | (rng.generate() & 0xffffffu));
  EXPECT_FALSE(LogoArt::menuBarTemplate(noise, 18));
}

TEST(LogoArt, DockIconIsAWhiteTileWithTheLogoInsetByItsKind) {
  // Transparent glyph: inset 115.36, so the tile's inner edge stays white.
  const QImage glyph = LogoArt::dockIcon(darkGlyph());
  EXPECT_EQ(glyph.size(), QSize(1024, 1024));
  EXPECT_EQ(QColor(glyph.pixel(512, 150)), QColor(Qt::white));
  EXPECT_EQ(qAlpha(glyph.pixel(10, 10)), 0);

  // Square tile: drawn edge to edge, so blue reaches the tile's edge.
  const QImage tile = LogoArt::dockIcon(tileLogo());
  const QColor edge(tile.pixel(512, 100));
  EXPECT_LT(edge.red(), 60);
  EXPECT_GT(edge.blue(), 150);

  // Any image at all gives an icon.
  EXPECT_EQ(LogoArt::dockIcon(QImage()).size(), QSize(1024, 1024));
}
