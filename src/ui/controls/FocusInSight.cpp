#include "ui/controls/FocusInSight.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace FocusInSight {
namespace {

const char* const kKeeps = "yarvoFocusInSight";

// The scroll area whose content `w` is, when that area keeps the focus in sight.
QScrollArea* areaAround(const QWidget* w) {
  QWidget* viewport = w->parentWidget();
  auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  if (!area || area->widget() != w || !area->property(kKeeps).toBool()) return nullptr;
  return area;
}

void reveal(QWidget* focus) {
  for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
    QScrollArea* area = areaAround(w);
    if (!area || focus->height() > area->viewport()->height()) continue;
    area->ensureWidgetVisible(focus);
  }
}

// The ways a focus comes that move the keyboard somewhere the user may not
// see yet. A mouse press, the window activated again and a closed pop-up
// leave the focus where the user already sees it.
bool movesTheKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// Watches every focus that comes, with the way it came, and the pointer: a
// control given the focus from code while a button is held (a press that
// makes a card current) stays under the pointer too.
class Keeper : public QObject {
 public:
  Keeper() { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        pressed_ = true;
        break;
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
        // A release that never reaches the program (the pointer held by
        // another one meanwhile) would leave the press on for good: the next
        // key ends it as well.
        pressed_ = false;
        break;
      case QEvent::FocusIn:
        if (!pressed_ && movesTheKeyboard(static_cast<QFocusEvent*>(event)->reason()) &&
            watched->isWidgetType())
          reveal(static_cast<QWidget*>(watched));
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool pressed_ = false;
};

}  // namespace

void keep(QScrollArea* area) {
  static Keeper* keeper = new Keeper;  // lives for the process, parented to nothing
  (void)keeper;
  area->setProperty(kKeeps, true);
}

void revealWhenLaidOut(QWidget* control) {
  // The layouts' requests are posted: they are handled before the timer.
  QTimer::singleShot(0, control, [control] {
    if (control->hasFocus()) reveal(control);
  });
}

}  // namespace FocusInSight
