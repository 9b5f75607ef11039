/*
 * Draws text at the size and in the lines that TextFit::fit picks for a width. Layout queries and
 * painting both go through fitted(), which keeps recent results, so they agree on the lines at a
 * given width. A new text or point size goes through changed(), which drops those results before
 * asking for layout and paint.
 */
#include "ui/text/FittedText.h"
#include "ui/access/Accessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// The natural width is measured on the start of the text only: the widget
// never shows more than a few lines of it.
constexpr qsizetype kHintCharacters = 256;
}  // namespace

FittedText::FittedText(double pt, QFont::Weight weight, Paint::Color colour, int maxLines, double minScale,
                       QWidget* parent)
    : QWidget(parent),
      pt_(pt),
      weight_(weight),
      colour_(std::move(colour)),
      maxLines_(maxLines),
      minScale_(minScale) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FittedText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  changed();
  Accessibility::nameChanged(this);
}

void FittedText::setPointSize(double pt) {
  if (pt == pt_) return;
  pt_ = pt;
  changed();
}

void FittedText::changed() {
  fits_.clear();
  hintWidth_.reset();
  updateGeometry();
  update();
}

// The reference points into fits_, so use it before the next call with another width or a change
// of text or size.
const TextFit::Result& FittedText::fitted(int width) const {
  for (qsizetype i = 0; i < fits_.size(); ++i) {
    if (fits_[i].first != width) continue;
    // The latest width moves to the front, so the one dropped below is the least recently used:
    // after 300, 200, 300, asking for 250 drops 200.
    if (i > 0) fits_.move(i, 0);
    return fits_.front().second;
  }
  if (fits_.size() == 2) fits_.removeLast();
  fits_.prepend({width, TextFit::fit(text_, std::max(1, width), pt_, weight_, maxLines_, minScale_)});
  return fits_.front().second;
}

QSize FittedText::sizeHint() const {
  if (!hintWidth_) {
    const QFontMetricsF metrics(Paint::font(pt_, weight_));
    hintWidth_ = int(std::ceil(metrics.horizontalAdvance(text_.left(kHintCharacters))));
  }
  return {*hintWidth_, heightForWidth(*hintWidth_)};
}

QSize FittedText::minimumSizeHint() const {
  return {0, int(std::ceil(QFontMetricsF(Paint::font(pt_ * minScale_, weight_)).height()))};
}

int FittedText::heightForWidth(int width) const {
  const TextFit::Result& fit = fitted(width);
  // Empty text has no lines but still takes the height of one.
  return int(std::ceil(std::max<qsizetype>(1, fit.lines.size()) * fit.lineHeight));
}

void FittedText::paintEvent(QPaintEvent*) {
  const TextFit::Result& fit = fitted(width());
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(Paint::font(fit.pt, weight_));
  p.setPen(colour_ ? colour_() : palette().color(QPalette::WindowText));
  // Centres the block of lines: two lines of 18 in a height of 60 start at 12.
  const double top = (height() - fit.lines.size() * fit.lineHeight) / 2;
  for (qsizetype i = 0; i < fit.lines.size(); ++i) {
    p.drawText(QRectF(0, top + i * fit.lineHeight, width(), fit.lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fit.lines[i]);
  }
}
