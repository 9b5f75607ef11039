/*
 * Draws icons by symbol name and judges them by the pixels that come out: how many are covered,
 * how opaque they are and what colour they have. No stored reference pictures are needed; where
 * two drawings are compared, both are made in the same test. Two scanning helpers turn a pixmap
 * into these numbers, and the tests set bounds on them or compare them between two renderings.
 * Input that cannot be drawn is expected to show as a null pixmap or icon, not as a blank one.
 */
#include "ui/paint/Icon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Every symbol name the pages pass to the icon set.
const char* const kUsedSymbols[] = {
    "arrow.clockwise",
    "arrow.counterclockwise",
    "arrow.down",
    "arrow.triangle.2.circlepath",
    "arrow.up",
    "bag",
    "bell",
    "bolt",
    "chart.bar",
    "checkmark",
    "checkmark.shield",
    "chevron.left",
    "chevron.right",
    "chevron.up.chevron.down",
    "clock",
    "cloud",
    "creditcard",
    "doc.text",
    "exclamationmark.circle",
    "exclamationmark.triangle",
    "eye",
    "eye.slash",
    "globe",
    "headphones",
    "house",
    "info.circle",
    "link",
    "lock",
    "lock.shield",
    "person",
    "person.2",
    "power",
    "rectangle.portrait.and.arrow.right",
    "shield.lefthalf.filled",
    "slider.horizontal.3",
    "speedometer",
    "square.grid.2x2",
    "storefront",
    "sun.max",
    "wallet.pass",
    "waveform.path.ecg",
    "xmark",
};

struct Ink {
  int pixels = 0;       // pixels with any coverage
  bool onlyTint = true;  // every covered pixel has the tint's colour
};

// Colour is judged only on pixels of alpha 255, so onlyTint also stays true for a blank pixmap or
// a translucent tint. It proves something only with an opaque tint and another check that ink is
// there. Counts are in device pixels.
Ink inkOf(const QPixmap& pixmap, const QColor& tint) {
  Ink ink;
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++ink.pixels;
      // Only fully covered pixels keep the exact colour; edges are blended.
      if (c.alpha() == 255 && (c.red() != tint.red() || c.green() != tint.green() ||
                               c.blue() != tint.blue())) {
        ink.onlyTint = false;
      }
    }
  }
  return ink;
}

// Gives 0 for a null pixmap, whose image has no rows to scan, as well as for a fully transparent
// one.
int maxAlpha(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int best = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) best = std::max(best, image.pixelColor(x, y).alpha());
  }
  return best;
}

TEST(IconTest, EverySymbolThePagesUseIsInTheSet) {
  for (const char* symbol : kUsedSymbols) {
    EXPECT_TRUE(Icon::exists(QString::fromLatin1(symbol))) << symbol;
    EXPECT_FALSE(Icon::pixmap(QString::fromLatin1(symbol), 16, Qt::black).isNull()) << symbol;
  }
}

TEST(IconTest, KnownSymbolRendersAtTheAskedSizeInTheTint) {
  const QColor tint(200, 30, 60);
  const QPixmap pm = Icon::pixmap(QStringLiteral("chevron.left"), 24, tint);
  ASSERT_FALSE(pm.isNull());
  EXPECT_EQ(pm.size(), QSize(24, 24));
  const Ink ink = inkOf(pm, tint);
  // Of the 576 pixels, 21 to 287 may be covered: the lower bound rules out a blank picture, the
  // upper one a filled square.
  EXPECT_GT(ink.pixels, 20);
  EXPECT_LT(ink.pixels, 24 * 24 / 2);
  EXPECT_TRUE(ink.onlyTint);
}

TEST(IconTest, HighDensityPixmapHasDevicePixelsAndKeepsLogicalSize) {
  const QPixmap pm = Icon::pixmap(QStringLiteral("xmark"), 15, Qt::black, 2.0);
  ASSERT_FALSE(pm.isNull());
  // QPixmap::size() counts device pixels, 15 * 2.0 = 30; dividing by the ratio gives back the 15
  // that layouts work with.
  EXPECT_EQ(pm.size(), QSize(30, 30));
  EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
  EXPECT_EQ(pm.deviceIndependentSize(), QSizeF(15, 15));
}

TEST(IconTest, TintAlphaCarriesIntoThePixmap) {
  const QPixmap pm = Icon::pixmap(QStringLiteral("power"), 32, QColor(0, 0, 255, 100));
  ASSERT_FALSE(pm.isNull());
  // The strongest pixel should have the tint's own alpha of 100; one step either way is left for
  // rounding.
  EXPECT_LE(maxAlpha(pm), 101);
  EXPECT_GE(maxAlpha(pm), 99);
}

TEST(IconTest, DifferentTintsGiveDifferentPixmaps) {
  const QPixmap red = Icon::pixmap(QStringLiteral("bell"), 20, Qt::red);
  const QPixmap blue = Icon::pixmap(QStringLiteral("bell"), 20, Qt::blue);
  EXPECT_TRUE(inkOf(red, Qt::red).onlyTint);
  EXPECT_TRUE(inkOf(blue, Qt::blue).onlyTint);
  // Two blank pictures would pass both colour checks above, but they would be equal and fail here.
  EXPECT_NE(red.toImage(), blue.toImage());
}

TEST(IconTest, HeavierWeightInksMorePixels) {
  // Symbol, size and scale are the same in all three renderings, so only the stroke weight can
  // change the count. This one leaves the weight at its default, which must lie between Light and
  // Heavy.
  const int regular = inkOf(Icon::pixmap(QStringLiteral("checkmark"), 40, Qt::black), Qt::black).pixels;
  const int heavy = inkOf(Icon::pixmap(QStringLiteral("checkmark"), 40, Qt::black, 1.0,
                                       Icon::Weight::Heavy),
                          Qt::black)
                        .pixels;
  const int light = inkOf(Icon::pixmap(QStringLiteral("checkmark"), 40, Qt::black, 1.0,
                                       Icon::Weight::Light),
                          Qt::black)
                        .pixels;
  EXPECT_GT(heavy, regular);
  EXPECT_LT(light, regular);
}

TEST(IconTest, FilledSymbolHasSolidArea) {
  // The half-filled shield inks far more than its outline alone would.
  const int filled =
      inkOf(Icon::pixmap(QStringLiteral("shield.lefthalf.filled"), 48, Qt::black), Qt::black).pixels;
  const int outline = inkOf(Icon::pixmap(QStringLiteral("checkmark.shield"), 48, Qt::black),
                            Qt::black)
                          .pixels;
  // The margin of 200, out of 48 * 48 = 2304 pixels, keeps a few blended edge pixels from deciding
  // the result.
  EXPECT_GT(filled, outline + 200);
}

TEST(IconTest, UnknownOrMalformedNamesGiveEmptyPixmaps) {
  // Names must match exactly: a path, another letter case or a file extension around a known
  // symbol makes it unknown. All three entry points have to agree on that.
  const QString names[] = {QStringLiteral("no.such.symbol"), QString(), QStringLiteral("../icons/xmark"),
                           QStringLiteral("XMARK"), QStringLiteral("xmark.svg"),
                           QString(500, u'a')};
  for (const QString& name : names) {
    EXPECT_FALSE(Icon::exists(name)) << name.toStdString();
    EXPECT_TRUE(Icon::pixmap(name, 16, Qt::black).isNull()) << name.toStdString();
    EXPECT_TRUE(Icon::icon(name, Qt::black).isNull()) << name.toStdString();
  }
}

TEST(IconTest, UnusableSizesGiveEmptyPixmaps) {
  const QString name = QStringLiteral("globe");
  EXPECT_TRUE(Icon::pixmap(name, 0, Qt::black).isNull());
  EXPECT_TRUE(Icon::pixmap(name, -5, Qt::black).isNull());
  EXPECT_TRUE(Icon::pixmap(name, 16, Qt::black, 0.0).isNull());
  // NaN compares false with everything, so a test such as "scale <= 0" alone would let it through.
  EXPECT_TRUE(Icon::pixmap(name, 16, Qt::black, std::numeric_limits<qreal>::quiet_NaN()).isNull());
  // A square of this side at 4 bytes a pixel would take about 4 TB, so the size has to be refused
  // before an image is allocated.
  EXPECT_TRUE(Icon::pixmap(name, 1'000'000, Qt::black).isNull());
  EXPECT_TRUE(Icon::pixmap(name, 16, QColor()).isNull());
}

TEST(IconTest, RepeatedRequestsServeTheCachedPixmap) {
  const QPixmap a = Icon::pixmap(QStringLiteral("house"), 18, Qt::darkGreen);
  const QPixmap b = Icon::pixmap(QStringLiteral("house"), 18, Qt::darkGreen);
  // Pixmaps have equal cache keys only when they share the same data; a second rendering would
  // have a new key even with identical pixels.
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
}

TEST(IconTest, QIconRendersAtRequestedSizeAndFadesWhenDisabled) {
  const QColor tint(10, 120, 220);
  const QIcon icon = Icon::icon(QStringLiteral("headphones"), tint);
  ASSERT_FALSE(icon.isNull());
  const QPixmap normal = icon.pixmap(QSize(22, 22));
  EXPECT_EQ(normal.size(), QSize(22, 22));
  EXPECT_TRUE(inkOf(normal, tint).onlyTint);
  // Full opacity here is the baseline for the disabled state below, and it also shows that the
  // colour check above had opaque pixels to judge.
  EXPECT_EQ(maxAlpha(normal), 255);
  const QPixmap disabled = icon.pixmap(QSize(22, 22), QIcon::Disabled);
  EXPECT_LT(maxAlpha(disabled), 255);
  EXPECT_GT(maxAlpha(disabled), 0);
}

// Our names are the other platform's symbols, which no icon theme has: a
// reader of names (a tray host) must get none and take the pixels.
TEST(IconTest, DrawnIconsCarryNoNameAndAThemedOneFallsBackToThem) {
  const QIcon drawn = Icon::icon(QStringLiteral("power"), Qt::black);
  ASSERT_FALSE(drawn.isNull());
  EXPECT_TRUE(drawn.name().isEmpty());
  const QIcon themed = Icon::themed(QStringLiteral("no-such-icon-in-any-theme"), QStringLiteral("power"), Qt::black);
  ASSERT_FALSE(themed.isNull());
  EXPECT_TRUE(themed.name().isEmpty());
  // A themed icon could be non-null and nameless yet show something else; equal pixels prove that
  // the fallback symbol was drawn.
  EXPECT_EQ(themed.pixmap(QSize(16, 16)).toImage(), drawn.pixmap(QSize(16, 16)).toImage());
}

TEST(IconTest, QIconPaintsIntoARect) {
  const QIcon icon = Icon::icon(QStringLiteral("bolt"), Qt::black);
  QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, which would be counted as ink below.
  canvas.fill(Qt::transparent);
  {
    // The painter's own scope ends the painting before the canvas is read.
    QPainter painter(&canvas);
    icon.paint(&painter, canvas.rect());
  }
  // In the 40 by 20 canvas a centred square of 20 covers x from 10 to 29, so columns 0 to 9 must
  // stay empty. An icon aligned left or stretched to the full width would put ink there.
  int left = 0;
  int middle = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixelColor(x, y).alpha() == 0) continue;
      (x < 10 ? left : middle)++;
    }
  }
  EXPECT_EQ(left, 0);  // a square icon centred in a wide rectangle
  EXPECT_GT(middle, 0);
}

TEST(IconTest, ResourcesAreReadableByPath) {
  // Called before the file is opened, so that the path does not depend on an earlier test having
  // drawn an icon; the second call checks that repeating it does no harm.
  Icon::ensureResources();
  Icon::ensureResources();
  QFile file(QStringLiteral(":/icons/eye.slash.svg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("currentColor"));
}

}  // namespace
