/*
 * Turns runs of panel text into Qt text with character formats. attributed() resolves a run's
 * style into a font, colour and link and gives back pieces, which insert() writes at a cursor,
 * adding break opportunities to long words. Fonts come from a small list kept per thread, and
 * sizes in logical pixels are converted to points by the screen's resolution.
 */
#include "richtext/HTMLFormat.h"

#include "base/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace HTMLFormat {

namespace {

constexpr char16_t kHeavyCheck = 0x2714;

// Screens exist only under a GUI application; without one, or without a screen, 96 is used.
qreal logicalDpi() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      return screen->logicalDotsPerInchY();
  return 96;
}

}  // namespace

QFont font(qreal size, QFont::Weight weight, bool mono, bool italic) {
  // Fonts are asked for once per run; the system font lookups behind them are not cheap.
  struct Key {
    qreal size;
    int weight;
    bool mono;
    bool italic;
    bool operator==(const Key&) const = default;
  };
  // One list per thread needs no lock. It is searched from the front, which stays cheap because it
  // holds at most 64 fonts.
  thread_local QList<std::pair<Key, QFont>> cache;
  const Key key{size, int(weight), mono, italic};
  for (const auto& [k, cached] : cache)
    if (k == key) return cached;
  QFont f = mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
  if (!mono && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    f = QGuiApplication::font();
  // Sizes are in interface points, one per logical pixel; nested "big" or
  // "small" elements can push them anywhere, so keep them drawable.
  const qreal px = std::isfinite(size) ? std::clamp<qreal>(size, 1, 512) : 12;
  // At 96 dpi a size of 16 becomes 12 points. A size of 2000 is first cut to 512, and one that is
  // not finite counts as 12.
  f.setPointSizeF(px * 72.0 / logicalDpi());
  f.setWeight(weight);
  f.setItalic(italic);
  if (cache.size() >= 64) cache.clear();
  cache.append({key, f});
  return f;
}

QColor checkPurple() {
  static const QColor c(0x7B, 0x5E, 0xC6);
  return c;
}

bool isValidLink(const QString& href) {
  const QUrl url(href, QUrl::StrictMode);
  // A scheme is required, so an address still relative, such as "/plans", is no link and its text
  // is styled as plain text.
  return url.isValid() && !url.scheme().isEmpty();
}

HTMLAttributed attributed(const QString& text, const HTMLStyle& st, qreal size,
                          QFont::Weight weight, const QColor& defaultColor, bool links) {
  HTMLAttributed out;
  if (text.isEmpty()) return out;

  QTextCharFormat base;
  base.setFont(font(size, weight, st.mono, st.italic), QTextCharFormat::FontPropertiesAll);
  // Set after the font, because FontPropertiesAll writes the font's own underline and strike-out
  // into the format and would overwrite these.
  base.setFontUnderline(st.underline);
  base.setFontStrikeOut(st.strike);
  const bool link = links && st.href && isValidLink(*st.href);
  if (link) {
    base.setAnchor(true);
    base.setAnchorHref(*st.href);
    // For a link this replaces the run's own underline: noUnderline wins even when underline is
    // set.
    base.setFontUnderline(!st.noUnderline);
  }

  // An explicit colour beats the link colour, and the link colour beats muted.
  QTextCharFormat plainFormat = base;
  if (st.color)
    plainFormat.setForeground(*st.color);
  else if (link)
    plainFormat.setForeground(Theme::link());
  else
    plainFormat.setForeground(st.muted ? Theme::secondary() : defaultColor);

  QTextCharFormat checkFormat = base;
  checkFormat.setForeground(checkPurple());

  if (!text.contains(QChar(kHeavyCheck))) {
    out.append({text, plainFormat});
    return out;
  }
  // Walking by grapheme keeps a variation selector in the same piece as its check mark. "a✔b"
  // gives three pieces: "a", the mark and "b".
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype bufferStart = 0;
  qsizetype start = 0;
  // The finder returns -1 past the end, which ends the loop.
  for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
    if (text[start] == QChar(kHeavyCheck)) {
      if (start > bufferStart)
        out.append({text.mid(bufferStart, start - bufferStart), plainFormat});
      out.append({text.mid(start, end - start), checkFormat});
      bufferStart = end;
    }
    start = end;
  }
  if (bufferStart < text.size()) out.append({text.mid(bufferStart), plainFormat});
  return out;
}

// A property that changes how a run is drawn must be compared here, or merged runs would all take
// the look of one.
bool sameLook(const HTMLStyle& a, const HTMLStyle& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
         a.strike == b.strike && a.mono == b.mono && a.muted == b.muted && a.color == b.color &&
         a.size == b.size && a.href == b.href && a.noUnderline == b.noUnderline;
}

void insert(QTextCursor& cursor, const HTMLAttributed& text) {
  // Counts on from piece to piece, so a word split among several formats is one stretch.
  int stretch = 0;
  for (const HTMLPiece& piece : text) {
    QString s;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < piece.text.size(); ++i) {
      const QChar c = piece.text[i];
      if (c.isSpace() || c == QChar(0x200B)) {
        stretch = 0;
        continue;
      }
      // No break may part a surrogate pair or separate a mark or joiner from what precedes it; a
      // break that is due waits for the next character that can take it. A word of 250 plain
      // letters in one piece gets breaks after its 100th and 200th.
      const bool joins = c.isLowSurrogate() || c.isMark() || c == QChar(0x200D);
      if (stretch >= kBreakEvery && !joins) {
        s.append(QStringView(piece.text).mid(copied, i - copied));
        s.append(QChar(0x200B));
        copied = i;
        stretch = 0;
      }
      ++stretch;
    }
    if (copied == 0) {
      cursor.insertText(piece.text, piece.format);
    } else {
      s.append(QStringView(piece.text).mid(copied));
      cursor.insertText(s, piece.format);
    }
  }
}

}  // namespace HTMLFormat
