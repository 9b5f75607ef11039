// A wrapped text label asks for the height its lines really take: a line set
// partly in a fallback font (Chinese within a Latin font) is taller than the
// font's own line, and a label of the font's height cut the feet of its
// glyphs (the gift card's one-line description, the checkout's coupon line).
#include "base/Theme.h"
#include "ui/text/TextLabel.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The lowest row of the image with ink on it (-1 when blank).
int lowestInk(const QImage& image) {
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) return y;
  return -1;
}

TEST(TextLabelLines, EveryLineKeepsItsGlyphsWholeInTheHeightItAsksFor) {
  const char* const texts[] = {
      "感谢一路相伴，送你余额与流量。",
      "Coupon applied: 立减 5 元",
      "A gift card: 新春礼品卡 with a text that takes a second line, 兑换后揭晓奖励。",
      "Plain Latin with descenders: gjpqy",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TextLabel label(QString::fromUtf8(text), 12, QFont::Normal, [] { return QColor(Qt::black); });
    label.setMode(TextLabel::Mode::wrap);
    const int width = 260;
    const int asked = label.heightForWidth(width);
    // Drawn with room to spare below: any ink past the height it asked for
    // would be cut in a layout that gives it just that.
    label.resize(width, asked + 24);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    const int lowest = lowestInk(image);
    ASSERT_GE(lowest, 0);
    EXPECT_LT(lowest, asked);
  }
}

}  // namespace
