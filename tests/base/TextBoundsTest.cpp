/*
 * Tests how TextBounds shortens very long texts before they are shown, by a plain character count
 * and by measuring them in a font. The count-based tests come first: they pin the cut positions
 * and which ends of the text survive. The later tests elide a shortened piece with Qt's font
 * metrics and require the same line that the larger, count-bounded piece gives, so they rely on
 * that piece keeping enough text.
 */
#include "base/TextBounds.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QChar kEllipsis(0x2026);

TEST(TextBounds, CappedKeepsShortTextsAndCutsLongOnesWithAnEllipsis) {
  // Five characters at a limit of five stay whole. The limit does not count the ellipsis, so
  // "longer" becomes "longe…", six units long.
  EXPECT_EQ(TextBounds::capped(QStringLiteral("short"), 5), QStringLiteral("short"));
  EXPECT_EQ(TextBounds::capped(QStringLiteral("longer"), 5), QStringLiteral("longe") + kEllipsis);
  const QString million(1'000'000, QLatin1Char('x'));
  const QString shown = TextBounds::capped(million);
  EXPECT_EQ(shown.size(), TextBounds::kMaxShownCharacters + 1);
  EXPECT_TRUE(shown.endsWith(kEllipsis));
}

TEST(TextBounds, NoCutSplitsASurrogatePair) {
  const QString face = QString::fromUtf8("😀");  // two UTF-16 units
  const QString text = QStringLiteral("a") + face + face;
  // The units are "a" at 0 and the pairs at 1–2 and 3–4. A cut at 2 would part the first pair and
  // moves back to 1; a cut at 3 falls between the pairs and stays.
  EXPECT_EQ(TextBounds::cutPoint(text, 2), 1);  // inside the first pair: before it
  EXPECT_EQ(TextBounds::cutPoint(text, 3), 3);
  EXPECT_EQ(TextBounds::capped(text, 2), QStringLiteral("a") + kEllipsis);
  // With ElideLeft the end is kept, so the cut is at the front of the piece. The last 600 of the
  // 1000 units are pairs, where a cut could land on a second half.
  const QString tail = TextBounds::oneLineSource(
      QString(400, QLatin1Char('x')) + face.repeated(300), Qt::ElideLeft, 10);
  EXPECT_FALSE(tail.front().isLowSurrogate());
}

TEST(TextBounds, OneLineSourceKeepsTheEndsTheElisionShows) {
  const QString text =
      QStringLiteral("START") + QString(100'000, QLatin1Char('m')) + QStringLiteral("END");
  const struct {
    Qt::TextElideMode mode;
    bool start, end;
  } cases[] = {
      {Qt::ElideRight, true, false},
      {Qt::ElideLeft, false, true},
      {Qt::ElideMiddle, true, true},
  };
  for (const auto& c : cases) {
    const QString source = TextBounds::oneLineSource(text, c.mode, 300);
    EXPECT_LE(source.size(), 2 * TextBounds::lineFill(300)) << c.mode;
    EXPECT_EQ(source.startsWith(QStringLiteral("START")), c.start) << c.mode;
    EXPECT_EQ(source.endsWith(QStringLiteral("END")), c.end) << c.mode;
  }
  EXPECT_EQ(TextBounds::oneLineSource(QStringLiteral("short"), Qt::ElideMiddle, 300),
            QStringLiteral("short"));
}

// Measured in its font, a piece is a few times shorter than the count bound,
// and the line elided from it is the line elided from the whole text.
TEST(TextBounds, AMeasuredSourceIsShortAndElidesAsTheWholeText) {
  const QFont font(QStringLiteral("Sans"), 13);
  const QFontMetrics metrics(font);
  // About a million narrow characters here and 200,000 wide ones below, so the measuring is tried
  // on glyphs of very different widths.
  const QString words = QStringLiteral("START ") +
                        QStringLiteral("rule value 192.168.0.1/24 ").repeated(40'000) +
                        QStringLiteral(" END");
  const QString wide =
      QStringLiteral("开始") + QStringLiteral("规则内容").repeated(50'000) + QStringLiteral("结束");
  for (const QString& text : {words, wide}) {
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
      for (const int width : {90, 450}) {
        const QString source = TextBounds::oneLineSource(text, mode, width, QFontMetricsF(font));
        // Four times tighter than the 2 * lineFill limit that the count-based piece has to meet
        // above.
        EXPECT_LE(source.size(), TextBounds::lineFill(width) / 2) << mode << " " << width;
        EXPECT_EQ(metrics.elidedText(source, mode, width),
                  metrics.elidedText(TextBounds::oneLineSource(text, mode, width), mode, width))
            << mode << " " << width;
      }
    }
  }
  const QString shortText = QStringLiteral("short");
  EXPECT_EQ(TextBounds::oneLineSource(shortText, Qt::ElideMiddle, 300, QFontMetricsF(font)),
            shortText);
}

// A piece measured at one width elides as the whole text at every width it
// says it serves, from far narrower up to just below its own width.
TEST(TextBounds, AMeasuredSourceServesTheWidthsBelowItsOwn) {
  const QFont font(QStringLiteral("Sans"), 13);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("开始 START ") +
                       QStringLiteral("规则内容 rule value ").repeated(50'000) +
                       QStringLiteral(" END 结束");
  for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
    const TextBounds::MeasuredSource source =
        TextBounds::measuredSource(text, mode, 300, QFontMetricsF(font));
    // overflows is an exclusive upper limit: it lies above the width asked for, and the piece no
    // longer serves that value itself.
    EXPECT_GT(source.overflows, 300) << mode;
    EXPECT_FALSE(source.serves(source.overflows)) << mode;
    // The last entry is the largest whole number below overflows: 412.3 gives 412, and exactly 412
    // gives 411.
    for (const int width : {40, 299, 300, int(std::ceil(source.overflows)) - 1}) {
      ASSERT_TRUE(source.serves(width)) << mode << " " << width;
      EXPECT_EQ(metrics.elidedText(source.text, mode, width),
                metrics.elidedText(TextBounds::oneLineSource(text, mode, width), mode, width))
          << mode << " " << width;
    }
  }
  const QString shortText = QStringLiteral("short");
  // A text that was not cut has nothing missing, so it serves even a width far beyond the 300 it
  // was measured for.
  EXPECT_TRUE(TextBounds::measuredSource(shortText, Qt::ElideRight, 300, QFontMetricsF(font))
                  .serves(100'000));
}

}  // namespace
