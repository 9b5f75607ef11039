#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// One-line texts that a long list paints again at every refresh (a host, a
// route, the parts of a traffic counter), shaped once and drawn from their
// glyphs afterwards. QPainter::drawText shapes its text anew at every call,
// and measuring or eliding it first shapes it again: the ten rows in sight of
// a list that refreshes every two seconds spent most of a frame on it. A text
// is kept per font, elision and width; the cache starts over once it holds
// kCapacity texts, a few screens of rows. Kept by the view that paints, and
// used on its thread only.
class LineCache {
 public:
  static constexpr qsizetype kCapacity = 4096;

  // The advance of `text` on one line in `font`, as QFontMetricsF gives it.
  double width(const QFont& font, const QString& text);

  // Draws `text` in the painter's font and pen as QPainter::drawText(box,
  // alignment | Qt::TextSingleLine, text) does.
  void draw(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text);
  // The same for a text of the core: its line breaks shown as spaces and the
  // text elided to the box's width as `mode` asks, from a start no longer
  // than the line can show (TextBounds::oneLineSource).
  void drawElided(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text,
                  Qt::TextElideMode mode);
  // Draws `text` from `origin` on the baseline, as QPainter::drawText(origin, text) does.
  void drawOnBaseline(QPainter& p, const QPointF& origin, const QString& text);

  qsizetype size() const { return lines_.size(); }

 private:
  struct Key {
    QFont font;
    QString text;
    Qt::TextElideMode mode = Qt::ElideNone;
    int width = -1;  // the elision's width; -1 for a text shown whole
    bool operator==(const Key& other) const {
      return mode == other.mode && width == other.width && text == other.text && font == other.font;
    }
  };
  friend size_t qHash(const Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, int(key.mode), key.width);
  }
  struct Line {
    QList<QGlyphRun> glyphs;  // placed from the line's top left
    double advance = 0;       // with the trailing spaces
    double ascent = 0;
    double height = 0;
  };

  const Line& line(Key key);
  static void place(QPainter& p, const QRectF& box, Qt::Alignment alignment, const Line& shown);
  static Line elided(const Key& key);
  static Line laidOut(const QFont& font, const QString& shown);

  QHash<Key, Line> lines_;
};
