/*
 * Records the focused control as a Mark and later finds its counterpart among the widgets of a
 * rebuilt view. of() notes the control's place, class and name and, inside a VirtualGrid, the
 * record's key; restore() tries the list first and falls back to the control. The mark holds no
 * widget pointer, so it stays usable after the old view is gone.
 */
#include "ui/page/FocusMemory.h"

#include "ui/controls/FocusInSight.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"
#include "ui/text/TextLabel.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdlib>

namespace FocusMemory {
namespace {

QString nameOf(const QWidget* w) {
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w);
      button && !button->text().isEmpty())
    return button->text();
  // A row or card that draws its title: its first line.
  if (const auto* label = w->findChild<const TextLabel*>()) return label->text();
  return {};
}

// The lists of a view, in the order they were made: a view built afresh
// makes them in the same order.
QList<VirtualGrid*> listsOf(const QWidget* root) {
  return root->findChildren<VirtualGrid*>();
}

bool restoreInList(QWidget* root, const Mark& mark) {
  const QList<VirtualGrid*> lists = listsOf(root);
  // The rebuilt view may have fewer lists than the old one; false here lets restore() go on to the
  // control itself.
  if (mark.list >= lists.size()) return false;
  VirtualGrid* list = lists[mark.list];
  const qsizetype index = list->indexOf(mark.record);
  if (index < 0 || list->isHidden() || !list->isEnabled()) return false;
  list->setCurrentIndex(index);
  list->setFocus(Qt::OtherFocusReason);
  list->revealCurrent();
  return true;
}

qsizetype found(const QList<QWidget*>& places, const Mark& mark, Match match) {
  qsizetype best = -1;
  if (!mark.name.isEmpty()) {
    for (qsizetype i = 0; i < places.size(); ++i) {
      if (places[i]->metaObject()->className() != mark.kind || nameOf(places[i]) != mark.name)
        continue;
      // The strict comparison keeps the earlier of two equally near matches. With mark.place 4 and
      // matches at 2, 3 and 5, 2 is taken first, 3 replaces it (1 < 2) and 5 does not (1 < 1
      // fails).
      if (best < 0 || std::abs(i - mark.place) < std::abs(best - mark.place)) best = i;
    }
  }
  // An unnamed mark skips the loop above, so it can be found only here, by place, and not at all
  // under Match::named. The range test comes before the index because the new view may hold fewer
  // controls.
  if (best < 0 && match == Match::nameOrPlace && mark.place >= 0 && mark.place < places.size() &&
      places[mark.place]->metaObject()->className() == mark.kind)
    best = mark.place;
  return best;
}

}  // namespace

Mark of(QWidget* root, const QWidget* focus) {
  Mark mark;
  if (!TabStops::holds(root, focus)) return mark;
  const QList<QWidget*> places = TabStops::places(root);
  // The focus may sit on a part inside a control, so the search climbs to the nearest ancestor
  // that is listed. The root is not among its own places; reaching it leaves place at -1.
  const QWidget* control = focus;
  while (control && control != root && !places.contains(control)) control = control->parentWidget();
  if (control && places.contains(control)) {
    mark.place = places.indexOf(control);
    mark.kind = control->metaObject()->className();
    mark.name = nameOf(control);
  }
  const QList<VirtualGrid*> lists = listsOf(root);
  for (qsizetype i = 0; i < lists.size(); ++i) {
    VirtualGrid* list = lists[i];
    if (!TabStops::holds(list, focus) || list->currentIndex() < 0) continue;
    mark.list = i;
    mark.record = list->keys().at(list->currentIndex());
  }
  return mark;
}

bool restore(QWidget* root, const Mark& mark, Match match) {
  if (!root || mark.isNull()) return false;
  if (mark.list >= 0 && restoreInList(root, mark)) return true;
  const QList<QWidget*> places = TabStops::places(root);
  const qsizetype at = found(places, mark, match);
  if (at < 0) return false;
  QWidget* to = nullptr;
  // With five places and a disabled match at 3, this tries 3 and 4, then the loop below tries 2, 1
  // and 0.
  for (qsizetype i = at; i < places.size() && !to; ++i) {
    if (TabStops::isStop(places[i])) to = places[i];
  }
  for (qsizetype i = at - 1; i >= 0 && !to; --i) {
    if (TabStops::isStop(places[i])) to = places[i];
  }
  if (!to) return false;
  to->setFocus(Qt::OtherFocusReason);
  FocusInSight::revealWhenLaidOut(to);
  return true;
}

}  // namespace FocusMemory
