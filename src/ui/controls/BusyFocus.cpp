#include "ui/controls/BusyFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace BusyFocus {
namespace {

class Keeper : public QObject {
 public:
  Keeper() {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Keeper::moved);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::EnabledChange || !parked_ || watched != parked_) return false;
    if (!parked_->isEnabled()) return false;
    QPointer<QWidget> control = parked_;
    const bool untouched = QApplication::focusWidget() == standIn_.data();
    parked_ = nullptr;
    standIn_ = nullptr;
    if (untouched && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
    return false;
  }

 private:
  void moved(QWidget* old, QWidget* now) {
    // Qt moves the focus on from a control as it disables it.
    if (old && !old->isEnabled()) {
      parked_ = old;
      standIn_ = now;
      return;
    }
    if (now != standIn_) {
      parked_ = nullptr;
      standIn_ = nullptr;
    }
  }

  QPointer<QWidget> parked_;   // the disabled control that had the focus
  QPointer<QWidget> standIn_;  // where Qt put the focus instead
};

}  // namespace

void install() {
  static Keeper* keeper = nullptr;  // lives for the process
  if (keeper || !qApp) return;
  keeper = new Keeper;
}

}  // namespace BusyFocus
