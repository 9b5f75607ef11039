#include "ui/paint/LineCache.h"

#include "ui/paint/Paint.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

// A picture of one text drawn by `draw` in black on white.
QImage picture(const QFont& font, const std::function<void(QPainter&)>& draw) {
  QImage image(260, 40, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  draw(p);
  p.end();
  return image;
}

struct Case {
  const char* text;
  double pt;
  QFont::Weight weight;
  Qt::Alignment alignment;
  QRectF box;
};

// Latin, the close label (drawn from a fallback font), arrows and spaces of a
// traffic counter, an empty text, and boxes narrower or lower than the text
// (QPainter clips to them).
const Case kCases[] = {
    {"host-5076.example.com",
     14,
     QFont::Medium,
     Qt::AlignLeft | Qt::AlignVCenter,
     {18, 10, 220, 17}},
    {"Tokyo 01", 12, QFont::Medium, Qt::AlignRight | Qt::AlignVCenter, {40, 6.5, 150, 15}},
    {"Tokyo 01", 14, QFont::Normal, Qt::AlignRight | Qt::AlignVCenter, {40, 6.5, 150, 15}},
    {"关闭", 12, QFont::Medium, Qt::AlignCenter, {200, 5, 36, 27}},
    {"↓ 4.9 MB   ↑ 156.6 KB ",
     11,
     QFont::Normal,
     Qt::AlignRight | Qt::AlignVCenter,
     {0, 20, 240, 14}},
    {"", 12, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, {0, 0, 100, 15}},
    {"a text wider than its box",
     12,
     QFont::Normal,
     Qt::AlignLeft | Qt::AlignVCenter,
     {5, 5, 60, 15}},
    {"a lower box", 14, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, {5, 5, 200, 9}},
    {"Browser · HTTPS · 03:12",
     12,
     QFont::Normal,
     Qt::AlignLeft | Qt::AlignBottom,
     {5, 0, 200, 30}},
};

// One cache for every case: a text kept for one font, box or alignment must
// not be drawn for another.
TEST(LineCache, DrawsWhatQPainterDrawsAndMeasures) {
  LineCache lines;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : kCases) {
      const QString text = QString::fromUtf8(c.text);
      const QFont font = Paint::font(c.pt, c.weight);
      const QImage expected = picture(font, [&](QPainter& p) {
        p.drawText(c.box, int(c.alignment) | Qt::TextSingleLine, text);
      });
      EXPECT_EQ(picture(font, [&](QPainter& p) { lines.draw(p, c.box, c.alignment, text); }),
                expected)
          << c.text << " round " << round;
      const QImage onBaseline =
          picture(font, [&](QPainter& p) { p.drawText(QPointF(3.25, 30), text); });
      EXPECT_EQ(
          picture(font, [&](QPainter& p) { lines.drawOnBaseline(p, QPointF(3.25, 30), text); }),
          onBaseline)
          << c.text;
      EXPECT_EQ(lines.width(font, text), QFontMetricsF(font).horizontalAdvance(text)) << c.text;
    }
  }
}

// An elided text of the core: its line breaks as spaces, elided as asked to
// the box's width, as QFontMetrics::elidedText and QPainter::drawText show it.
TEST(LineCache, ElidesAsQFontMetricsDoes) {
  struct Elided {
    const char* text;
    Qt::TextElideMode mode;
    int width;
  };
  const Elided cases[] = {
      {"host-1.example.com", Qt::ElideMiddle, 200},
      {"a-very-long-host-name-of-many-labels.cdn.example.com", Qt::ElideMiddle, 120},
      {"Browser · HTTPS · 03:12", Qt::ElideRight, 90},
      {"first\nsecond\u2028third", Qt::ElideRight, 200},
      {"first\rsecond\u2029third and more text than fits", Qt::ElideRight, 100},
  };
  LineCache lines;
  const QFont font = Paint::font(12);
  for (int round = 0; round < 2; ++round) {
    for (const Elided& c : cases) {
      QString spaced = QString::fromUtf8(c.text);
      for (QChar& ch : spaced) {
        if (ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator)
          ch = u' ';
      }
      const QRect box(10, 10, c.width, 15);
      const QImage expected = picture(font, [&](QPainter& p) {
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(spaced, c.mode, c.width));
      });
      EXPECT_EQ(picture(font,
                        [&](QPainter& p) {
                          lines.drawElided(p, box, Qt::AlignLeft | Qt::AlignVCenter,
                                           QString::fromUtf8(c.text), c.mode);
                        }),
                expected)
          << c.text << " round " << round;
    }
  }
}

// Texts that change at every refresh (counters, durations) come and go: the
// cache holds at most its capacity.
TEST(LineCache, HoldsAtMostItsCapacity) {
  LineCache lines;
  const QFont font = Paint::font(11);
  for (qsizetype i = 0; i < LineCache::kCapacity + 50; ++i) lines.width(font, QString::number(i));
  EXPECT_LE(lines.size(), LineCache::kCapacity);
  EXPECT_GT(lines.size(), 0);
}

// Tabular digits from the cache sit where Paint's own tabular text puts them.
TEST(LineCache, TabularTextFromTheCacheMatchesPaintsOwn) {
  LineCache lines;
  const QFont font = Paint::font(11);
  for (const char* text : {"↓ 4.9 MB   ↑ 156.6 KB", "↓ 0 B   ↑ 1,234.5 GB", "12:07", ""}) {
    const QString shown = QString::fromUtf8(text);
    const QRectF box(0, 10, 250, 14);
    EXPECT_EQ(
        picture(font,
                [&](QPainter& p) { Paint::drawTabular(p, lines, box, Qt::AlignRight, shown); }),
        picture(font, [&](QPainter& p) { Paint::drawTabular(p, box, Qt::AlignRight, shown); }))
        << text;
    EXPECT_EQ(Paint::tabularWidth(lines, font, shown), Paint::tabularWidth(font, shown)) << text;
  }
}

}  // namespace
