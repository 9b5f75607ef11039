#include "ui/controls/Busy.h"

#include "ui/access/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace Busy {
namespace {

constexpr char kBusy[] = "yarvoBusy";
// On a proxy or viewport: the control whose busy state it follows.
constexpr char kGuarded[] = "yarvoBusyFor";

bool passes(const QKeyEvent* key) {
  return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// One filter for every busy control and the widgets that take its input.
class Guard : public QObject {
 public:
  static Guard* instance() {
    static Guard* guard = new Guard;  // lives for the process
    return guard;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType() || !is(owner(static_cast<QWidget*>(watched)))) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Shortcut:
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return !passes(static_cast<QKeyEvent*>(event));
      default:
        return false;
    }
  }

 private:
  static const QWidget* owner(const QWidget* widget) {
    const auto guarded = widget->property(kGuarded).value<QObject*>();
    return guarded && guarded->isWidgetType() ? static_cast<const QWidget*>(guarded) : widget;
  }
};

// The widgets that receive the control's input.
QList<QWidget*> receivers(QWidget* control) {
  QList<QWidget*> out{control};
  if (QWidget* proxy = control->focusProxy()) {
    out << proxy;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(proxy)) out << area->viewport();
  }
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) out << area->viewport();
  return out;
}

}  // namespace

void set(QWidget* control, bool busy) {
  if (!control || is(control) == busy) return;
  control->setProperty(kBusy, busy);
  for (QWidget* receiver : receivers(control)) {
    if (receiver != control)
      receiver->setProperty(kGuarded, QVariant::fromValue<QObject*>(control));
    // Installing again moves the filter to the front, which is harmless.
    receiver->installEventFilter(Guard::instance());
  }
  // A press that was under way when the request started never ends in a click.
  if (auto* button = qobject_cast<QAbstractButton*>(control); button && busy)
    button->setDown(false);
  control->update();
  QAccessible::State changed;
  changed.disabled = true;
  Accessibility::stateChanged(control, changed);
}

bool is(const QWidget* control) {
  return control && control->property(kBusy).toBool();
}

bool pressable(const QWidget* control) {
  return control && control->isEnabled() && !is(control);
}

}  // namespace Busy
