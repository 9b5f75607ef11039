#include "ui/paint/LineCache.h"

#include "base/TextBounds.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

// As QPainter lays out a text that does not wrap.
constexpr double kUnboundedLine = 0x01000000;

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

double LineCache::width(const QFont& font, const QString& text) {
  return line(Key{font, text}).advance;
}

void LineCache::draw(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text) {
  if (text.isEmpty()) return;
  place(p, box, alignment, line(Key{p.font(), text}));
}

void LineCache::drawElided(QPainter& p, const QRectF& box, Qt::Alignment alignment,
                           const QString& text, Qt::TextElideMode mode) {
  const int width = int(box.width());
  place(p, box, alignment,
        line(Key{p.font(), TextBounds::oneLineSource(text, mode, width), mode, width}));
}

void LineCache::place(QPainter& p, const QRectF& box, Qt::Alignment alignment, const Line& shown) {
  if (shown.glyphs.isEmpty()) return;
  double x = box.x();
  if (alignment & Qt::AlignRight) {
    x += box.width() - shown.advance;
  } else if (alignment & Qt::AlignHCenter) {
    x += (box.width() - shown.advance) / 2;
  }
  double y = box.y();
  if (alignment & Qt::AlignBottom) {
    y += box.height() - shown.height;
  } else if (alignment & Qt::AlignVCenter) {
    y += (box.height() - shown.height) / 2;
  }
  // QPainter clips a text that overflows its box to the box.
  const bool clip = !box.contains(QRectF(x, y, shown.advance, shown.height));
  if (clip) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
  }
  for (const QGlyphRun& run : shown.glyphs) p.drawGlyphRun(QPointF(x, y), run);
  if (clip) p.restore();
}

void LineCache::drawOnBaseline(QPainter& p, const QPointF& origin, const QString& text) {
  if (text.isEmpty()) return;
  const Line& shown = line(Key{p.font(), text});
  for (const QGlyphRun& run : shown.glyphs)
    p.drawGlyphRun(QPointF(origin.x(), origin.y() - shown.ascent), run);
}

const LineCache::Line& LineCache::line(Key key) {
  auto found = lines_.constFind(key);
  if (found != lines_.constEnd()) return *found;
  if (lines_.size() >= kCapacity) lines_.clear();
  Line made = key.width < 0 ? laidOut(key.font, key.text) : elided(key);
  return *lines_.insert(std::move(key), std::move(made));
}

LineCache::Line LineCache::elided(const Key& key) {
  QString shown = key.text;
  for (QChar& c : shown) {
    if (isLineBreak(c)) c = u' ';
  }
  // A text that fits comes back from QFontMetrics::elidedText as it is, so
  // it is shaped once; one with U+009C holds variants that it picks from.
  Line whole = laidOut(key.font, shown);
  if (whole.advance <= key.width && !shown.contains(QChar(0x9c))) return whole;
  return laidOut(key.font, QFontMetrics(key.font).elidedText(shown, key.mode, key.width));
}

LineCache::Line LineCache::laidOut(const QFont& font, const QString& shown) {
  Line made;
  QTextLayout layout(shown, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(kUnboundedLine);
  layout.endLayout();
  if (!line.isValid()) return made;
  made.advance = line.horizontalAdvance();
  made.ascent = line.ascent();
  // Without the rounding up of QTextLine::height(): QPainter centres a line
  // of that height in its box.
  made.height = line.ascent() + line.descent();
  made.glyphs = layout.glyphRuns();
  return made;
}
