#include "richtext/HTMLInlineText.h"

#include "base/Theme.h"
#include "richtext/HTML.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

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
}

void HTMLInlineText::setLines(std::optional<int> lines) {
  if (lines == lines_) return;
  lines_ = lines;
  doc_.reset();
  natural_.reset();
  updateGeometry();
  update();
}

void HTMLInlineText::restyle() const {
  builtColor_ = color_();
  builtDark_ = Theme::isDark();
  text_ = HTML::inlineText(html_, size_, weight_, builtColor_);
  doc_.reset();
  natural_.reset();
}

void HTMLInlineText::rebuild() {
  restyle();
  updateGeometry();
  update();
}

const QTextDocument& HTMLInlineText::document(qreal width) const {
  if (color_() != builtColor_ || Theme::isDark() != builtDark_) restyle();
  width = std::max<qreal>(width, 1);
  if (doc_ && docWidth_ == width) return *doc_;
  docWidth_ = width;
  doc_ = newDocument(text_, size_, weight_);
  doc_->setTextWidth(width);
  const int limit = lines_ ? std::max(*lines_, 1) : 0;
  if (limit > 0 && lineCount(*doc_) > limit) {
    // The longest start of the text that fits the limit with its ellipsis.
    int lo = 0;
    int hi = lineStart(*doc_, limit);
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (lineCount(*cut(*doc_, mid, width)) <= limit)
        lo = mid;
      else
        hi = mid - 1;
    }
    doc_ = cut(*doc_, lo, width);
  }
  return *doc_;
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
    auto doc = newDocument(text_, size_, weight_);
    doc->setTextWidth(-1);
    const int width = int(std::ceil(doc->idealWidth()));
    const int height = heightForWidth(std::max(width, 1));
    natural_ = QSize(width, height);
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
