/*
 * Turns the frames that a subclass computes in placement() into a working Qt layout.
 * heightForWidth and sizeHint take the size from it and setGeometry the frames, so measuring and
 * arranging rest on one computation. Widths passed to it exclude the margins, which are added back
 * outside. Frame i belongs to entry i of visibleItems(), so setGeometry and heightFunction must
 * both index that same list.
 */
#include "ui/layout/AdaptiveLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

AdaptiveLayout::AdaptiveLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSizeConstraint(QLayout::SetDefaultConstraint);
}

// QLayout leaves its items to the subclass, so they are deleted here.
AdaptiveLayout::~AdaptiveLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void AdaptiveLayout::addItem(QLayoutItem* item) { items_.append(item); }

int AdaptiveLayout::count() const { return int(items_.size()); }

QLayoutItem* AdaptiveLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* AdaptiveLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

Qt::Orientations AdaptiveLayout::expandingDirections() const { return Qt::Horizontal; }

bool AdaptiveLayout::hasHeightForWidth() const { return true; }

int AdaptiveLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const double inner = std::max(0, width - m.left() - m.right());
  // Rounded up so that a fractional content height is not cut: 40.2 becomes 41 before the margins
  // are added.
  return int(std::ceil(placement(inner).size.height())) + m.top() + m.bottom();
}

QSize AdaptiveLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  const double w = naturalWidth();
  const QSizeF s = placement(w).size;
  return QSize(int(std::ceil(w)) + m.left() + m.right(), int(std::ceil(s.height())) + m.top() + m.bottom());
}

QSize AdaptiveLayout::minimumSize() const {
  const QMargins m = contentsMargins();
  const double w = minimumWidth();
  // The height stays 0 because it depends on the width; heightForWidth answers it.
  return QSize(int(std::ceil(w)) + m.left() + m.right(), 0);
}

double AdaptiveLayout::minimumWidth() const {
  double w = 0;
  for (QLayoutItem* item : visibleItems()) w = std::max(w, double(item->minimumSize().width()));
  return w;
}

void AdaptiveLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect inner = rect.marginsRemoved(contentsMargins());
  const QList<QLayoutItem*> items = visibleItems();
  const LayoutMath::Placement p = placement(inner.width());
  for (qsizetype i = 0; i < items.size() && i < p.frames.size(); ++i) {
    // For example, three columns 10 apart in a width of 100 have frames 0–26.67, 36.67–63.33 and
    // 73.33–100. Rounded edges give 0–27, 37–63 and 73–100, both gaps 10; rounding the widths to
    // 27 would end the second at 64 and leave a gap of 9.
    const QRectF& f = p.frames[i];
    // Round the edges, not the sizes, so that neighbours keep exact gaps.
    const int left = inner.x() + int(std::lround(f.left()));
    const int top = inner.y() + int(std::lround(f.top()));
    const int right = inner.x() + int(std::lround(f.right()));
    const int bottom = inner.y() + int(std::lround(f.bottom()));
    // A child that cannot grow to its frame keeps the frame's top-left corner.
    const QSize most = items[i]->maximumSize();
    const int w = std::min(std::max(0, right - left), most.width());
    const int h = std::min(std::max(0, bottom - top), most.height());
    items[i]->setGeometry(QRect(left, top, w, h));
  }
}

QList<QLayoutItem*> AdaptiveLayout::visibleItems() const {
  QList<QLayoutItem*> out;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) out.append(item);
  return out;
}

QSizeF AdaptiveLayout::idealSize(QLayoutItem* item) {
  return QSizeF(item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize()));
}

double AdaptiveLayout::heightAt(QLayoutItem* item, double width) {
  if (item->hasHeightForWidth()) return item->heightForWidth(int(std::lround(width)));
  return item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize()).height();
}

LayoutMath::HeightAt AdaptiveLayout::heightFunction() const {
  // The captured list holds plain item pointers, so the function is valid only while these items
  // exist; get a new one after items are added, removed, shown or hidden.
  const QList<QLayoutItem*> items = visibleItems();
  return [items](int index, double width) { return heightAt(items[index], width); };
}
