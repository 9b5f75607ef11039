#include "ui/controls/FocusInSight.h"

#include <QApplication>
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

class Keeper : public QObject {
 public:
  Keeper() {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
  }

 private:
  void follow(QWidget* now) {
    if (now) reveal(now);
  }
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
