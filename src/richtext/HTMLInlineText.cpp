#include "richtext/HTMLInlineText.h"

#include "base/TextBounds.h"
#include "base/Theme.h"
#include "richtext/HTML.h"
#include "ui/access/Accessibility.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t kEllipsis = 0x2026;

int lineCount(const QTextDocument& doc) {
  doc.size();  // lays the document out
  int n = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.layout()) n += b.layout()->lineCount();
  return n;
}

// The document position where the line of that index starts; the end when
// there are fewer lines.
int lineStart(const QTextDocument& doc, int index) {
  doc.size();
  int n = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextLayout* layout = b.layout();
    if (!layout) continue;
    for (int i = 0; i < layout->lineCount(); ++i, ++n)
      if (n == index) return b.position() + layout->lineAt(i).textStart();
  }
  return doc.characterCount() - 1;
}

// The first `length` characters of the pieces, never ending inside a
// surrogate pair.
HTMLAttributed startOf(const HTMLAttributed& text, qsizetype length) {
  HTMLAttributed out;
  for (const HTMLPiece& piece : text) {
    if (length <= 0) break;
    if (piece.text.size() <= length) {
      out.append(piece);
      length -= piece.text.size();
      continue;
    }
    qsizetype keep = length;
    if (piece.text.at(keep - 1).isHighSurrogate()) ++keep;
    out.append({piece.text.left(keep), piece.format});
    break;
  }
  return out;
}

std::unique_ptr<QTextDocument> newDocument(const HTMLAttributed& text, qreal size,
                                           QFont::Weight weight) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  doc->setDocumentMargin(0);
  doc->setDefaultFont(HTMLFormat::font(size, weight));
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
  QTextCursor cursor(doc.get());
  HTMLFormat::insert(cursor, text);
  return doc;
}

// The document cut after `keep` characters, with an ellipsis in the style of
// the last character kept.
std::unique_ptr<QTextDocument> cut(const QTextDocument& doc, int keep, qreal width) {
  std::unique_ptr<QTextDocument> copy(doc.clone());
  if (keep > 0 && copy->characterAt(keep).isLowSurrogate()) --keep;
  QTextCursor cursor(copy.get());
  cursor.setPosition(keep);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cursor.setPosition(keep);
  cursor.insertText(QString(QChar(kEllipsis)));
  copy->setTextWidth(width);
  return copy;
}

// The document without what follows its first `keep` characters.
std::unique_ptr<QTextDocument> shortened(const QTextDocument& doc, int keep) {
  std::unique_ptr<QTextDocument> copy(doc.clone());
  if (keep >= copy->characterCount() - 1) return copy;
  if (keep > 0 && copy->characterAt(keep).isLowSurrogate()) ++keep;
  QTextCursor cursor(copy.get());
  cursor.setPosition(keep);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  return copy;
}

// Where the line that runs from `from` to `to` in the laid out document would
// end for an ellipsis to fit after it, by the advances the line already has:
// a guess, as the ellipsis and the cut may shape a little differently.
int ellipsisFit(const QTextDocument& doc, int from, int to) {
  const QTextBlock block = doc.findBlock(from);
  const QTextLayout* layout = block.layout();
  if (!layout) return from;
  const QTextLine line = layout->lineForTextPosition(from - block.position());
  if (!line.isValid()) return from;
  QTextCursor at(const_cast<QTextDocument*>(&doc));
  at.setPosition(std::min(to, from + 1));
  const qreal room = line.x() + line.width() -
                     QFontMetricsF(at.charFormat().font()).horizontalAdvance(QChar(kEllipsis));
  int lo = from;
  int hi = std::min(to, block.position() + block.length() - 1);
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (line.cursorToX(mid - block.position()) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// How many characters of a long text are laid out first; each further try
// takes four times as many. A line holds far fewer at any usual width.
constexpr qsizetype kFirstTake = 512;

}  // namespace

HTMLInlineText::HTMLInlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                               ColorSource color, std::optional<int> lines, QWidget* parent)
    : QWidget(parent),
      html_(html),
      size_(size),
      weight_(weight),
      color_(color ? std::move(color) : ColorSource([] { return Theme::text(); })),
      lines_(lines) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  rebuild();
}

HTMLInlineText::HTMLInlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                               const QColor& color, std::optional<int> lines, QWidget* parent)
    : HTMLInlineText(html, size, weight, ColorSource([color] { return color; }), lines, parent) {}

HTMLInlineText::~HTMLInlineText() = default;

void HTMLInlineText::setHtml(const std::optional<QString>& html) {
  if (html == html_) return;
  html_ = html;
  rebuild();
  Accessibility::nameChanged(this);
}

void HTMLInlineText::forgetLayouts() const {
  fitted_.clear();
  natural_.reset();
}

void HTMLInlineText::restyle() const {
  builtColor_ = color_();
  builtDark_ = Theme::isDark();
  text_ = HTML::inlineText(html_, size_, weight_, builtColor_);
  textLength_ = 0;
  for (const HTMLPiece& piece : text_) textLength_ += piece.text.size();
  forgetLayouts();
}

void HTMLInlineText::rebuild() {
  restyle();
  updateGeometry();
  update();
}

const QTextDocument& HTMLInlineText::document(int width) const {
  if (color_() != builtColor_ || Theme::isDark() != builtDark_) restyle();
  return *fitted_.at(std::max(width, 1), [this](int w) { return fit(w); });
}

std::unique_ptr<QTextDocument> HTMLInlineText::fit(qreal width) const {
  const int limit = lines_ ? std::max(*lines_, 1) : 0;
  if (limit == 0) {
    auto doc = newDocument(text_, size_, weight_);
    doc->setTextWidth(width);
    return doc;
  }
  // A start of the text that runs past the limit decides the shown lines as
  // the whole text would; only a text that fits is laid out in full.
  // The first try takes about twice what the lines hold at the font's
  // average advance, never more than the fixed first take.
  const QFontMetricsF metrics(HTMLFormat::font(size_, weight_));
  const qsizetype guess = limit * TextBounds::likelyLineFill(width, metrics);
  std::unique_ptr<QTextDocument> doc;
  for (qsizetype take = std::min(guess, kFirstTake * limit);; take *= 4) {
    const bool whole = take >= textLength_;
    doc = newDocument(whole ? text_ : startOf(text_, take), size_, weight_);
    doc->setTextWidth(width);
    if (lineCount(*doc) > limit) break;
    if (whole) return doc;
  }
  // The longest start that fits the limit with its ellipsis lies within
  // the last line allowed. Each try lays out a copy: a copy of the shown
  // lines only, not of all that was taken.
  int lo = lineStart(*doc, limit - 1);
  int hi = lineStart(*doc, limit);
  const int estimate = std::clamp(ellipsisFit(*doc, lo, hi), lo, hi);
  doc = shortened(*doc, hi + 1);
  const auto fits = [&](int keep) {
    auto tried = cut(*doc, keep, width);
    return lineCount(*tried) <= limit ? std::move(tried) : nullptr;
  };
  // The estimate from the line's advances is nearly always the answer: one try
  // shows that it fits and one that a character more does not. Otherwise
  // the search goes on in the part the two tries left open.
  std::unique_ptr<QTextDocument> found = fits(estimate);
  if (found) {
    if (estimate == hi || !fits(estimate + 1)) return found;
    lo = estimate + 1;
  } else {
    hi = estimate - 1;
  }
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (lineCount(*cut(*doc, mid, width)) <= limit)
      lo = mid;
    else
      hi = mid - 1;
  }
  return cut(*doc, lo, width);
}

qreal HTMLInlineText::naturalWidth() const {
  for (qsizetype take = kFirstTake;; take *= 4) {
    const bool whole = take >= textLength_;
    auto doc = newDocument(whole ? text_ : startOf(text_, take), size_, weight_);
    doc->setTextWidth(-1);
    const qreal width = doc->idealWidth();
    if (whole || width >= kMaxNaturalWidth) return std::min(width, kMaxNaturalWidth);
  }
}

QString HTMLInlineText::shownText() const {
  QString s = document(width()).toPlainText();
  s.remove(QChar(0x200B));
  return s;
}

int HTMLInlineText::shownLines() const {
  return lineCount(document(width()));
}

int HTMLInlineText::heightForWidth(int width) const {
  return int(std::ceil(document(width).size().height()));
}

QSize HTMLInlineText::sizeHint() const {
  if (!natural_) {
    const int width = int(std::ceil(naturalWidth()));
    natural_ = QSize(width, heightForWidth(std::max(width, 1)));
  }
  return *natural_;
}

QSize HTMLInlineText::minimumSizeHint() const {
  return {0, int(std::ceil(QFontMetricsF(HTMLFormat::font(size_, weight_)).height()))};
}

void HTMLInlineText::paintEvent(QPaintEvent*) {
  const QTextDocument& doc = document(width());
  QPainter painter(this);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.palette.setColor(QPalette::Text, builtColor_);
  doc.documentLayout()->draw(&painter, ctx);
}

void HTMLInlineText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::FontChange)
    rebuild();
  QWidget::changeEvent(event);
}
