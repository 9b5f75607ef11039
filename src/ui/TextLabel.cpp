#include "ui/TextLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

TextLabel::TextLabel(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
                     QWidget* parent)
    : QWidget(parent), text_(text), colour_(std::move(colour)) {
  setFont(Paint::font(pt, weight));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

void TextLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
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
  updateGeometry();
  update();
}

void TextLabel::setMaximumLines(int lines) {
  maxLines_ = std::max(0, lines);
  updateGeometry();
  update();
}

QString TextLabel::shownText() const {
  if (mode_ == Mode::wrap) {
    if (maxLines_ == 0) return text_;
    QStringList parts;
    for (const auto& line : layoutLines(width()).lines) parts.append(line.first);
    return parts.join(QString());
  }
  return fontMetrics().elidedText(text_, elide_, width());
}

QSize TextLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  if (mode_ == Mode::oneLine) return QSize(fm.horizontalAdvance(text_) + 1, fm.height());
  const int w = std::min(fm.horizontalAdvance(text_) + 1, 480);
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
  return int(std::ceil(layoutLines(width).height));
}

TextLabel::Lines TextLabel::layoutLines(double width, QPainter* painter) const {
  Lines out;
  const QFontMetricsF fm(font());
  double y = 0;
  bool first = true;
  const QStringList paragraphs = text_.split(QLatin1Char('\n'));
  const auto full = [&] { return maxLines_ > 0 && out.lines.size() >= maxLines_; };
  // The last line allowed takes the rest of the text, cut with an ellipsis.
  const auto endWith = [&](qsizetype paragraphIndex, qsizetype start) {
    QStringList rest{paragraphs[paragraphIndex].mid(start)};
    rest.append(paragraphs.mid(paragraphIndex + 1));
    const QString tail = rest.join(QLatin1Char(' '));
    const double room = std::max(1.0, width);
    QString shown = fm.elidedText(tail, Qt::ElideRight, room);
    // What is left over fits on the line (it was a line break that ended
    // it): the ellipsis still says that something is cut.
    if (shown == tail) shown = fm.elidedText(out.lines.last().first + QChar(0x2026), Qt::ElideRight, room);
    out.lines.last().first = shown;
  };
  // Each paragraph of the text is laid out on its own; an empty one still takes a line.
  for (qsizetype index = 0; index < paragraphs.size() && !full(); ++index) {
    const QString& paragraph = paragraphs[index];
    QTextLayout layout(paragraph, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<QTextLine, double>> placed;
    bool cut = false;
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(1.0, width));
      if (!first) y += lineSpacing_;
      first = false;
      const QString part = paragraph.mid(line.textStart(), line.textLength());
      out.lines.append({part, QPointF(0, y)});
      placed.append({line, y});
      // A line set partly in a fallback font (Chinese in a Latin font) is
      // taller than the font's own line and drawn on its own baseline: it
      // takes its real height, or its glyphs lose their feet.
      y += std::max(fm.height(), line.height());
      if (full()) {
        const bool more = line.textStart() + line.textLength() < paragraph.size() ||
                          index + 1 < paragraphs.size();
        if (more) {
          endWith(index, line.textStart());
          cut = true;
        }
        break;
      }
    }
    layout.endLayout();
    // Drawn from the layout that measured them: a line shaped again on its
    // own can come out wider (CJK punctuation, fallback fonts) and be cut.
    // The cut last line is drawn from its own text, which carries the ellipsis.
    if (painter) {
      for (qsizetype i = 0; i < placed.size(); ++i) {
        const auto& [line, top] = placed[i];
        if (cut && i == placed.size() - 1) {
          const QString& shown = out.lines.last().first;
          painter->drawText(QPointF(lineOffset(fm.horizontalAdvance(shown), width), top + fm.ascent()),
                            shown);
        } else {
          line.draw(painter, QPointF(lineOffset(line.naturalTextWidth(), width), top));
        }
      }
    }
    if (paragraph.isEmpty()) {
      if (!first) y += lineSpacing_;
      first = false;
      out.lines.append({QString(), QPointF(0, y)});
      y += fm.height();
      if (full() && index + 1 < paragraphs.size()) endWith(index, 0);
    }
  }
  out.height = y;
  return out;
}

double TextLabel::lineOffset(double lineWidth, double width) const {
  if (alignment_ & Qt::AlignHCenter) return (width - lineWidth) / 2;
  if (alignment_ & Qt::AlignRight) return width - lineWidth;
  return 0;
}

void TextLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(colour_());
  if (mode_ == Mode::oneLine) {
    p.drawText(rect(), int(alignment_) | Qt::TextSingleLine, shownText());
    return;
  }
  layoutLines(width(), &p);
}
