#include "ui/text/TextLabel.h"

#include "base/TextBounds.h"
#include "ui/access/Accessibility.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr char16_t kEllipsis = 0x2026;
// Characters of a paragraph laid out first for each line allowed; each
// further try takes four times as many. A line holds far fewer.
constexpr qsizetype kFirstTake = 256;
// The widest a wrapped label asks to be.
constexpr int kPreferredWidth = 480;
// How much of the text its natural width is measured on: more is wider than
// any screen.
constexpr qsizetype kHintCharacters = 2048;
// Beyond this many characters a wrapped text's lines are found by TextWrap:
// Qt's layout would shape all of them again at every width.
constexpr qsizetype kExactCharacters = 2048;

std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, double width) {
  auto layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  // The lines are drawn from this layout later, without shaping them again.
  layout->setCacheEnabled(true);
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
    line.setLineWidth(width);
  layout->endLayout();
  return layout;
}

// The paragraph laid out at the width. With `lines` to fill (0: all of it),
// only a start of the paragraph that runs past them: those lines break as
// they would in the whole paragraph.
std::unique_ptr<QTextLayout> laidOutStart(const QString& paragraph, const QFont& font, double width,
                                          int lines) {
  if (lines <= 0) return laidOut(paragraph, font, width);
  // The first try takes about twice what the lines hold at the font's
  // average advance, never more than the fixed first take.
  const qsizetype guess = lines * TextBounds::likelyLineFill(width, QFontMetricsF(font));
  for (qsizetype take = std::min(guess, kFirstTake * lines);; take *= 4) {
    const qsizetype end = TextBounds::cutPoint(paragraph, take);
    auto layout = laidOut(paragraph.left(end), font, width);
    if (end == paragraph.size() || layout->lineCount() > lines) return layout;
  }
}

}  // namespace

// The wrapped lines at one width.
struct TextLabel::Fitted {
  struct Line {
    int layout = -1;  // index in `layouts`; -1 for an empty paragraph or a measured line
    int line = 0;     // the line of that layout
    qsizetype paragraph = 0;
    qsizetype start = 0;  // the line's characters in its paragraph
    qsizetype length = 0;
    double top = 0;
    std::optional<QString> cut;  // drawn instead of the line: it ends with the ellipsis
  };
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  std::vector<Line> lines;
  double height = 0;
};

TextLabel::TextLabel(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
                     QWidget* parent)
    : QWidget(parent), colour_(std::move(colour)) {
  setFont(Paint::font(pt, weight));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  setText(text);
}

TextLabel::~TextLabel() = default;

void TextLabel::setText(const QString& text) {
  if (text == text_ && !paragraphs_.isEmpty()) return;
  const bool renamed = text != text_;
  text_ = text;
  if (renamed) Accessibility::nameChanged(this);
  const QString shown = TextBounds::capped(text_);
  measured_ = shown.size() > kExactCharacters;
  paragraphs_ = shown.split(QLatin1Char('\n'));
  wraps_.clear();
  forgetLayouts();
  updateGeometry();
  update();
}

void TextLabel::setColor(Paint::Color colour) {
  colour_ = std::move(colour);
  update();
}

void TextLabel::setMode(Mode mode) {
  mode_ = mode;
  QSizePolicy sp(QSizePolicy::Preferred, mode == Mode::wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  sp.setHeightForWidth(mode == Mode::wrap);
  setSizePolicy(sp);
  forgetLayouts();
  updateGeometry();
  update();
}

void TextLabel::setElide(Qt::TextElideMode elide) {
  elide_ = elide;
  update();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TextLabel::setLineSpacing(double extra) {
  lineSpacing_ = extra;
  forgetLayouts();
  updateGeometry();
  update();
}

void TextLabel::setMaximumLines(int lines) {
  maxLines_ = std::max(0, lines);
  forgetLayouts();
  updateGeometry();
  update();
}

void TextLabel::forgetLayouts() {
  fitted_.clear();
}

QString TextLabel::shownText() const {
  if (mode_ == Mode::oneLine)
    return fontMetrics().elidedText(
        TextBounds::oneLineSource(text_, elide_, width(), QFontMetricsF(font())), elide_, width());
  if (maxLines_ == 0) return paragraphs_.join(QLatin1Char('\n'));
  QString shown;
  for (const Fitted::Line& line : fitted(width()).lines)
    shown += line.cut ? *line.cut : paragraphs_[line.paragraph].mid(line.start, line.length);
  return shown;
}

QSize TextLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const int natural =
      fm.horizontalAdvance(text_.left(TextBounds::cutPoint(text_, kHintCharacters))) + 1;
  if (mode_ == Mode::oneLine) return QSize(natural, fm.height());
  const int w = std::min(natural, kPreferredWidth);
  return QSize(w, heightForWidth(w));
}

QSize TextLabel::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  if (mode_ == Mode::oneLine) return QSize(0, fm.height());
  return QSize(fm.horizontalAdvance(QStringLiteral("MM")), fm.height());
}

bool TextLabel::hasHeightForWidth() const { return mode_ == Mode::wrap; }

int TextLabel::heightForWidth(int width) const {
  if (mode_ == Mode::oneLine) return fontMetrics().height();
  return int(std::ceil(fitted(width).height));
}

const TextLabel::Fitted& TextLabel::fitted(int width) const {
  return *fitted_.at(std::max(width, 1), [this](int w) { return fit(w); });
}

std::unique_ptr<TextLabel::Fitted> TextLabel::fit(int width) const {
  auto out = std::make_unique<Fitted>();
  const double room = width;
  const double lineHeight = QFontMetricsF(font()).height();
  double y = 0;
  const auto place = [&](Fitted::Line line, double height) {
    if (!out->lines.empty()) y += lineSpacing_;
    line.top = y;
    out->lines.push_back(std::move(line));
    y += height;
  };
  // Each paragraph of the text is laid out on its own; an empty one still takes a line.
  const bool measured = measured_ && maxLines_ == 0;
  for (qsizetype p = 0; p < paragraphs_.size(); ++p) {
    const int left = maxLines_ > 0 ? maxLines_ - int(out->lines.size()) : 0;
    if (maxLines_ > 0 && left <= 0) break;
    if (paragraphs_[p].isEmpty()) {
      place({-1, 0, p, 0, 0, 0, std::nullopt}, lineHeight);
      continue;
    }
    if (measured) {
      for (const TextWrap::Line& line : wraps()[size_t(p)].lines(room))
        place({-1, 0, p, line.start, line.length, 0, std::nullopt}, lineHeight);
      continue;
    }
    auto layout = laidOutStart(paragraphs_[p], font(), room, left);
    const int count = maxLines_ > 0 ? std::min(layout->lineCount(), left) : layout->lineCount();
    for (int i = 0; i < count; ++i) {
      const QTextLine line = layout->lineAt(i);
      // A line set partly in a fallback font (Chinese in a Latin font) is
      // taller than the font's own line and drawn on its own baseline: it
      // takes its real height, or its glyphs lose their feet.
      place({int(out->layouts.size()), i, p, line.textStart(), line.textLength(), 0, std::nullopt},
            std::max(lineHeight, line.height()));
    }
    out->layouts.push_back(std::move(layout));
  }
  out->height = y;
  if (maxLines_ > 0 && int(out->lines.size()) == maxLines_) cutLastLine(*out, room);
  return out;
}

const std::vector<TextWrap>& TextLabel::wraps() const {
  if (wraps_.empty()) {
    wraps_.reserve(size_t(paragraphs_.size()));
    for (const QString& paragraph : paragraphs_) wraps_.emplace_back(paragraph, font());
  }
  return wraps_;
}

void TextLabel::cutLastLine(Fitted& fitted, double width) const {
  Fitted::Line& last = fitted.lines.back();
  const QString& paragraph = paragraphs_[last.paragraph];
  const qsizetype start = last.start;
  const qsizetype end = start + last.length;
  if (end >= paragraph.size() && last.paragraph + 1 >= paragraphs_.size()) return;
  // The text left from the line's start, the paragraphs that follow joined
  // by spaces, no longer than the line can show, then only as long as it
  // takes to overflow the line in the label's font: eliding shapes all of it.
  const qsizetype fill = TextBounds::lineFill(width);
  QString rest = paragraph.mid(start, fill);
  for (qsizetype p = last.paragraph + 1; p < paragraphs_.size() && rest.size() < fill; ++p)
    rest += QLatin1Char(' ') + paragraphs_[p].left(fill);
  rest.truncate(TextBounds::cutPoint(rest, fill));
  const QFontMetricsF fm(font());
  rest = TextBounds::overflowingStart(rest, width, fm);
  QString shown = fm.elidedText(rest, Qt::ElideRight, width);
  // What is left over fits on the line (a line break ended it): the
  // ellipsis still says that something is cut.
  if (shown == rest)
    shown =
        fm.elidedText(paragraph.mid(start, end - start) + QChar(kEllipsis), Qt::ElideRight, width);
  last.cut = shown;
}

double TextLabel::lineOffset(double lineWidth, double width) const {
  if (alignment_ & Qt::AlignHCenter) return (width - lineWidth) / 2;
  if (alignment_ & Qt::AlignRight) return width - lineWidth;
  return 0;
}

void TextLabel::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(colour_());
  if (mode_ == Mode::oneLine) {
    p.drawText(rect(), int(alignment_) | Qt::TextSingleLine, shownText());
    return;
  }
  const Fitted& lines = fitted(width());
  const QFontMetricsF fm(font());
  const QRectF exposed(event->rect());
  // Only the lines in the exposed part are drawn: a long text in a scrolled
  // page shows a few of its lines.
  for (const Fitted::Line& line : lines.lines) {
    if (line.top > exposed.bottom()) break;
    if (line.top + fm.height() < exposed.top()) continue;
    if (line.layout >= 0 && !line.cut) {
      // Drawn from the layout that measured it: a line shaped again on its
      // own can come out wider (CJK punctuation, fallback fonts) and be cut.
      const QTextLine laid = lines.layouts[line.layout]->lineAt(line.line);
      laid.draw(&p, QPointF(lineOffset(laid.naturalTextWidth(), width()), line.top));
      continue;
    }
    QString shown = line.cut ? *line.cut : paragraphs_[line.paragraph].mid(line.start, line.length);
    while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar::LineSeparator))
      shown.chop(1);
    if (shown.isEmpty()) continue;
    // Measuring a line costs as much as drawing it: only an aligned one is.
    const bool left = !(alignment_ & (Qt::AlignHCenter | Qt::AlignRight));
    const double x = left ? 0 : lineOffset(fm.horizontalAdvance(shown), width());
    p.drawText(QPointF(x, line.top + fm.ascent()), shown);
  }
}

void TextLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    wraps_.clear();
    forgetLayouts();
    updateGeometry();
  }
  QWidget::changeEvent(event);
}
