#include "ui/page/TabStops.h"

#include <QVariant>
#include <QWidget>

namespace TabStops {
namespace {

// Hidden parts are skipped on the way down, so a stop is shown wherever its
// page is: a window not shown yet already knows where its focus will be.
bool isTabStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy();
}

void collect(QWidget* root, const QWidget* marker, QList<QWidget*>& out) {
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || w->isHidden()) continue;
    if (w == marker || isTabStop(w)) out.append(w);
    collect(w, marker, out);
  }
}

}  // namespace

QList<QWidget*> under(QWidget* root, const QWidget* marker) {
  QList<QWidget*> out;
  if (root) collect(root, marker, out);
  return out;
}

QWidget* first(QWidget* root) {
  const QList<QWidget*> stops = under(root);
  return stops.isEmpty() ? nullptr : stops.first();
}

void focusFirst(QWidget* view) {
  if (!view) return;
  if (QWidget* stop = first(view)) {
    stop->setFocus(Qt::TabFocusReason);
  } else {
    view->setFocus(Qt::OtherFocusReason);
  }
}

bool holds(const QWidget* ancestor, const QWidget* widget) {
  return ancestor && widget && (ancestor == widget || ancestor->isAncestorOf(widget));
}

namespace {
constexpr char kRing[] = "yarvoTabRing";
}

void setRing(QWidget* ring) {
  if (ring) ring->setProperty(kRing, true);
}

QWidget* ringOf(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (w->property(kRing).toBool()) return w;
  return nullptr;
}

}  // namespace TabStops
