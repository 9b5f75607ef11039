/*
 * Paints a row of segments in a track and turns clicks and arrow keys into a reported choice. Both
 * inputs end in choose(), which tells the callback and then the signal but leaves selection_ as it
 * is. The highlight moves only when setSelection() is called with the new key. Painting and hit
 * testing both take their rectangles from segmentRect(), so a click lands on the segment that is
 * drawn there.
 */
#include "ui/controls/Segmented.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleChoices.h"
#include "ui/controls/Busy.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kInset = 3;
constexpr double kSegmentHeight = 32;
// 32 + 2 * 3 = 38, the fixed height of the whole control.
constexpr double kHeight = kSegmentHeight + 2 * kInset;
constexpr double kLabelPt = 13;
constexpr double kLabelPadding = 4;  // each side, so a label never touches the raised segment's edge
constexpr double kLabelMinScale = 0.75;

// Measuring and drawing both take the weight from here; if they differed, a label that was
// measured to fit could be cut.
QFont::Weight labelWeight(bool selected) {
  return selected ? QFont::DemiBold : QFont::Medium;
}
}  // namespace

Segmented::Segmented(Options options, const QString& selection, std::optional<double> segmentWidth,
                     std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      selection_(selection),
      segmentWidth_(segmentWidth),
      onSelect_(std::move(onSelect)) {
  // Without a given segment width the control stretches and its segments share the width equally.
  setSizePolicy(segmentWidth_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(kHeight));
  // Tab reaches it and the arrow keys choose; a click does not take the focus.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, 9);
}

// An index stays -1 when its key is not among the options. The new key is stored even then, and no
// segment is drawn raised.
void Segmented::setSelection(const QString& key) {
  if (key == selection_) return;
  int from = -1;
  int to = -1;
  for (int i = 0; i < options_.size(); ++i) {
    if (options_[i].first == selection_) from = i;
    if (options_[i].first == key) to = i;
  }
  selection_ = key;
  update();
  Accessibility::choiceChanged(this, from, to);
}

void Segmented::setOptions(Options options) {
  if (options == options_) return;
  options_ = std::move(options);
  // The size hint is measured from the labels, so a longer label has to reach the layout as well
  // as the screen.
  updateGeometry();
  update();
}

QRectF Segmented::segmentRect(int index) const {
  // At least 1, so that an empty list does not divide by zero. With three options in a width of
  // 306, each segment is (306 - 6) / 3 = 100 wide and the second starts at 103.
  const double n = std::max<qsizetype>(1, options_.size());
  const double w = segmentWidth_ ? *segmentWidth_ : (width() - 2 * kInset) / n;
  return QRectF(kInset + index * w, kInset, w, kSegmentHeight);
}

TextFit::Result Segmented::fitLabel(const QString& label, double segmentWidth, bool selected) {
  return TextFit::fit(label, segmentWidth - 2 * kLabelPadding, kLabelPt, labelWeight(selected), 1,
                      kLabelMinScale);
}

void Segmented::drawLabel(QPainter& p, const QRectF& segment, const QString& label, bool selected) {
  const TextFit::Result fit = fitLabel(label, segment.width(), selected);
  if (fit.lines.isEmpty()) return;
  p.setFont(Paint::font(fit.pt, labelWeight(selected)));
  p.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, fit.lines.first());
}

QSize Segmented::sizeHint() const {
  if (segmentWidth_) return QSize(int(std::ceil(*segmentWidth_ * options_.size() + 2 * kInset)), int(kHeight));
  // Measured in the heavier, selected weight, so the size does not change with the selection. Each
  // segment gets the widest label's room: 40 wide gives 64, and three of them 3 * 64 + 6 = 198.
  const QFontMetrics fm(Paint::font(13, QFont::DemiBold));
  int w = 0;
  for (const auto& o : options_) w = std::max(w, fm.horizontalAdvance(o.second) + 24);
  return QSize(int(w * options_.size() + 2 * kInset), int(kHeight));
}

QSize Segmented::minimumSizeHint() const {
  if (segmentWidth_) return sizeHint();
  // The layout may squeeze a stretching control below its labels, which then shrink or are cut in
  // fitLabel().
  return QSize(int(2 * kInset), int(kHeight));
}

void Segmented::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, 0, width(), kHeight);
  Paint::fill(p, track, 9, Theme::bg());
  Paint::stroke(p, track, 9, Theme::border());
  for (int i = 0; i < options_.size(); ++i) {
    const QRectF r = segmentRect(i);
    const bool on = options_[i].first == selection_;
    if (on) Paint::fill(p, r, 7, Theme::surface());
    p.setPen(on ? Theme::link() : Theme::secondary());
    drawLabel(p, r, options_[i].second, on);
  }
}

void Segmented::choose(int index) {
  if (index < 0 || index >= options_.size() || !Busy::pressable(this)) return;
  // A copy, not a reference: the callback may call setOptions() and replace the list, and the
  // signal after it still needs the key.
  const QString key = options_[index].first;
  if (key == selection_) return;
  if (onSelect_) onSelect_(key);
  emit selected(key);
}

void Segmented::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < options_.size(); ++i) {
    // The inset around the segments belongs to none of them, so a release there chooses nothing.
    if (!segmentRect(i).contains(event->position())) continue;
    choose(i);
    return;
  }
}

int Segmented::arrowStep(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return 1;
    default:
      return 0;
  }
}

// A reader hears the chosen segment, as in a group of radio buttons.
void Segmented::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  AccessibleChoices::focusChosenSoon(this);
}

// The arrow keys choose the neighbouring segment, as in a group of radio buttons.
void Segmented::keyPressEvent(QKeyEvent* event) {
  const int step = arrowStep(event);
  if (step == 0) {
    // The base class ignores the key, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
    return;
  }
  int current = -1;
  for (int i = 0; i < options_.size(); ++i)
    if (options_[i].first == selection_) current = i;
  // With no segment selected, either arrow goes to the first. The ends do not wrap: Right on the
  // last of three gives 3, which the range check drops.
  const int next = current < 0 ? 0 : current + step;
  if (next >= 0 && next < options_.size()) choose(next);
}
