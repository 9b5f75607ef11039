/*
 * Switches between two child widgets by width, with LayoutMath::showsWide() as the single test.
 * Resizing runs choose(), which swaps visibility when needed and fits the shown child to the whole
 * widget, since no layout does so.
 */
#include "ui/layout/WideOrNarrow.h"

#include "ui/layout/LayoutMath.h"

#include <QResizeEvent>

WideOrNarrow::WideOrNarrow(double wideMinWidth, QWidget* wide, QWidget* narrow, QWidget* parent)
    : QWidget(parent), wideMinWidth_(wideMinWidth), wide_(wide), narrow_(narrow) {
  wide_->setParent(this);
  narrow_->setParent(this);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(true);
  setSizePolicy(sp);
  choose(0);
}

QWidget* WideOrNarrow::shown() const { return wideShown_ ? wide_ : narrow_; }

int WideOrNarrow::heightOf(QWidget* w, int width) {
  if (w->hasHeightForWidth()) return w->heightForWidth(width);
  return w->sizeHint().height();
}

QSize WideOrNarrow::sizeHint() const { return wide_->sizeHint(); }

QSize WideOrNarrow::minimumSizeHint() const { return QSize(narrow_->minimumSizeHint().width(), 0); }

bool WideOrNarrow::hasHeightForWidth() const { return true; }

int WideOrNarrow::heightForWidth(int width) const {
  // Decided from the width asked about, not from what is shown now, as the answer may be needed
  // before the resize.
  return heightOf(LayoutMath::showsWide(width, wideMinWidth_) ? wide_ : narrow_, width);
}

void WideOrNarrow::choose(int width) {
  const bool wide = LayoutMath::showsWide(width, wideMinWidth_);
  // wideShown_ starts out true, so the first call relies on the visibility test to show one child
  // and hide the other.
  if (wide != wideShown_ || !shown()->isVisibleTo(this)) {
    wideShown_ = wide;
    wide_->setVisible(wide);
    narrow_->setVisible(!wide);
    updateGeometry();
  }
  shown()->setGeometry(rect());
}

void WideOrNarrow::resizeEvent(QResizeEvent* event) {
  choose(event->size().width());
  QWidget::resizeEvent(event);
}
