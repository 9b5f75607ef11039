#include "ui/page/TabStops.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

namespace TabStops {
namespace {

const char* const kWalksInOrder = "yarvoTabWalksInOrder";

bool takesTab(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

void addLaidOut(const QLayout* layout, const QWidget* parent, QList<QWidget*>& out,
                QSet<QWidget*>& seen) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (!item) continue;
    if (QWidget* w = item->widget()) {
      if (w->parentWidget() == parent && !seen.contains(w)) {
        seen.insert(w);
        out.append(w);
      }
    } else if (const QLayout* inner = item->layout()) {
      addLaidOut(inner, parent, out, seen);
    }
  }
}

// The child widgets of `parent` in reading order: those its layout holds, in
// the layout's order, then the others (overlays, hand-placed parts) in the
// order they joined it.
QList<QWidget*> childrenInOrder(const QWidget* parent) {
  QList<QWidget*> out;
  QSet<QWidget*> seen;
  if (const QLayout* layout = parent->layout()) addLaidOut(layout, parent, out, seen);
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && !seen.contains(w)) out.append(w);
  }
  return out;
}

// Hidden parts are skipped on the way down, so a stop is shown wherever its
// page is: a window not shown yet already knows where its focus will be.
template <class Wanted>
void collect(const QWidget* root, const Wanted& wanted, QList<QWidget*>& out) {
  for (QWidget* w : childrenInOrder(root)) {
    if (w->isWindow() || w->isHidden()) continue;
    if (wanted(w)) out.append(w);
    collect(w, wanted, out);
  }
}

}  // namespace

bool isStop(const QWidget* w) {
  return takesTab(w) && w->isEnabled();
}

QList<QWidget*> under(QWidget* root, const QWidget* marker) {
  QList<QWidget*> out;
  if (root)
    collect(
        root, [marker](const QWidget* w) { return w == marker || isStop(w); }, out);
  return out;
}

QList<QWidget*> places(QWidget* root) {
  QList<QWidget*> out;
  if (root) collect(root, takesTab, out);
  return out;
}

QWidget* first(QWidget* root) {
  const QList<QWidget*> stops = under(root);
  return stops.isEmpty() ? nullptr : stops.first();
}

namespace {

const char* const kEntry = "yarvoTabEntry";

// The first control under `root` marked as its entry, usable or not.
QWidget* entryUnder(QWidget* root) {
  for (QWidget* place : places(root)) {
    if (place->property(kEntry).toBool()) return place;
  }
  return nullptr;
}

// Waits for an entry that cannot take the focus yet (the power button until
// the node list has come) and hands it the focus from the control that holds
// it meanwhile, once it can; gives up when the focus moves elsewhere first.
class EntryWatch : public QObject {
 public:
  EntryWatch(QWidget* entry, QWidget* standIn) : QObject(entry), entry_(entry), standIn_(standIn) {
    entry->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
      if (old == standIn_) deleteLater();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::EnabledChange || !isStop(entry_)) return false;
    if (standIn_ && standIn_->window()->focusWidget() == standIn_)
      entry_->setFocus(Qt::TabFocusReason);
    deleteLater();
    return false;
  }

 private:
  QWidget* entry_;
  QPointer<QWidget> standIn_;
};

}  // namespace

void focusFirst(QWidget* view) {
  if (!view) return;
  QWidget* const entry = entryUnder(view);
  QWidget* focused = view;
  if (QWidget* stop = entry && isStop(entry) ? entry : first(view)) {
    stop->setFocus(Qt::TabFocusReason);
    focused = stop;
  } else {
    view->setFocus(Qt::OtherFocusReason);
  }
  if (entry && focused != entry) new EntryWatch(entry, focused);
}

void markEntry(QWidget* control) {
  if (control) control->setProperty(kEntry, true);
}

QWidget* step(QWidget* root, const QWidget* from, bool next) {
  const QList<QWidget*> stops = under(root, from);
  const qsizetype count = stops.size();
  qsizetype at = -1;
  for (qsizetype i = 0; from && i < count && at < 0; ++i) {
    if (stops[i] == from) at = i;
  }
  if (count == 0 || (count == 1 && at == 0 && !isStop(from))) return nullptr;
  if (at < 0) return stops[next ? 0 : count - 1];
  return stops[(at + (next ? 1 : count - 1)) % count];
}

void walkInOrder(QWidget* root) {
  root->setProperty(kWalksInOrder, true);
}

QWidget* orderedRoot(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (w->property(kWalksInOrder).toBool()) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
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
