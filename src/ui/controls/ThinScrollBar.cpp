#include "ui/controls/ThinScrollBar.h"

#include "base/Theme.h"
#include "ui/controls/FocusInSight.h"
#include "ui/paint/Paint.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionSlider>

namespace {
constexpr int kWidth = 10;

// The control that takes the focus inside from the keyboard scrolls into
// sight (FocusInSight). Qt's own scrolling on Tab would centre a widget
// taller than the view (a list of a thousand cards), far from the part the
// focus went to: such a widget brings its own focus into sight, and the view
// stays where it is.
class VerticalArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace

ThinScrollBar::ThinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void ThinScrollBar::install(QAbstractScrollArea* area) { area->setVerticalScrollBar(new ThinScrollBar); }

QScrollArea* ThinScrollBar::verticalArea(QWidget* parent) {
  auto* area = new VerticalArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  install(area);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  // No stop of its own in the Tab chain, where it would hold an invisible
  // focus: the control that the keyboard reaches inside scrolls into sight.
  area->setFocusPolicy(Qt::NoFocus);
  FocusInSight::keep(area);
  return area;
}

QSize ThinScrollBar::sizeHint() const { return QSize(kWidth, QScrollBar::sizeHint().height()); }

void ThinScrollBar::paintEvent(QPaintEvent*) {
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  // The thumb where the style has it, so that dragging matches what is drawn.
  const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
  if (slider.isEmpty() || maximum() <= minimum()) return;
  QPainter p(this);
  QColor thumb = Theme::faint();
  thumb.setAlphaF(isSliderDown() || underMouse() ? 0.8 : 0.5);
  const QRectF r = QRectF(slider).adjusted(2.5, 1, -2.5, -1);
  Paint::fill(p, r, r.width() / 2, thumb);
}
