/*
 * Measures, elides and paints one line of text from values that are filled on demand: the font,
 * the text's advance and the cut text. Each builds on the one before it, so a change of text, font
 * or digit style drops what was derived from it and asks for a repaint. A layout pass is asked for
 * only where the size hint may differ. The next sizeHint() or paintEvent() fills the gaps again
 * through font(), advance() and shownAt().
 */
#include "ui/text/TextLine.h"

#include "ui/access/Accessibility.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TextLine::TextLine(double pt, QFont::Weight weight, Paint::Color colour, QWidget* parent)
    : QWidget(parent), pt_(pt), weight_(weight), colour_(std::move(colour)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
  if (text == text_) return;
  // Copied before the reset, since the comparison below needs the old width beside the new one. A
  // text never measured has no old width, so it asks for layout in any case.
  const std::optional<int> before = advance_;
  text_ = text;
  advance_.reset();
  elided_.reset();
  // A text as wide as the last (a rate's tabular digits every second) asks
  // for no layout pass up the window, only for its own repaint.
  if (!before || advance() != *before) updateGeometry();
  update();
  Accessibility::nameChanged(this);
}

void TextLine::setColour(Paint::Color colour) {
  colour_ = std::move(colour);
  update();
}

void TextLine::setUnderline(bool on) {
  if (on == underline_) return;
  underline_ = on;
  // Only the font is dropped: an underline changes no advance, so the measured width and the cut
  // text still hold.
  font_.reset();
  update();
}

void TextLine::setMaxWidth(int width) {
  maxWidth_ = width;
  updateGeometry();
}

void TextLine::setTabularDigits(bool on) {
  if (on == tabular_) return;
  tabular_ = on;
  remeasure();
}

void TextLine::setBackground(Paint::Color colour) {
  background_ = std::move(colour);
  // Qt paints nothing behind an opaque widget, so paintEvent() has to fill the whole rect before
  // the text. An empty colour turns this off again.
  setAttribute(Qt::WA_OpaquePaintEvent, bool(background_));
  update();
}

void TextLine::remeasure() {
  advance_.reset();
  elided_.reset();
  updateGeometry();
  update();
}

const QFont& TextLine::font() const {
  if (!font_) {
    font_ = Paint::font(pt_, weight_);
    font_->setUnderline(underline_);
  }
  return *font_;
}

void TextLine::changeEvent(QEvent* event) {
  // The fonts follow the application's.
  if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
    font_.reset();
    remeasure();
  }
  QWidget::changeEvent(event);
}

int TextLine::advance() const {
  // Measured once per text: a long text from the core costs its shaping once,
  // not on every layout pass.
  if (!advance_) {
    const double width = tabular_ ? Paint::tabularWidth(digits_, font(), text_)
                                  : QFontMetricsF(font()).horizontalAdvance(text_);
    advance_ = int(std::ceil(width));
  }
  return *advance_;
}

// The cut is keyed by width alone, so a change of text or font must reset elided_ itself. The
// returned reference holds until the text is cut anew.
const QString& TextLine::shownAt(int width) const {
  if (!elided_ || elided_->first != width) {
    const QString shown =
        advance() <= width ? text_ : QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width);
    elided_.emplace(width, shown);
  }
  return elided_->second;
}

QSize TextLine::sizeHint() const {
  const QFontMetrics fm(font());
  // An advance of 40.2 is kept as 41 and asks for 42, margins not counted.
  int w = advance() + 1;
  if (maxWidth_ > 0) w = std::min(w, maxWidth_);
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

QSize TextLine::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {std::min(sizeHint().width(), widestMinimumWidth()), fm.height() + m.top() + m.bottom()};
}

int TextLine::widestMinimumWidth() const {
  return QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) * 3;
}

void TextLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (background_) p.fillRect(rect(), background_());
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(font());
  p.setPen(colour_ ? colour_() : palette().color(QPalette::WindowText));
  const QRect box = contentsRect();
  // Equal-width digits are drawn only when the whole text fits; a text that must be cut goes
  // through the ordinary elided drawing below.
  if (tabular_ && advance() <= box.width()) {
    Paint::drawTabular(p, digits_, box, alignment_, text_);
    return;
  }
  p.drawText(box, int(alignment_), shownAt(box.width()));
}
