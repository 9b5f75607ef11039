#include "ui/controls/ReturnPress.h"

#include "ui/controls/Busy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace ReturnPress {
namespace {

bool isReturn(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

class Filter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isReturn(key)) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()) return false;
    // Taken here, the key reaches the button instead of a default action's
    // shortcut; a busy button takes it and does nothing, as it does a click.
    event->accept();
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && !Busy::is(button)) button->click();
    return true;
  }
};

}  // namespace

void install() {
  static Filter* filter = nullptr;  // lives for the process
  if (filter || !qApp) return;
  filter = new Filter;
  qApp->installEventFilter(filter);
}

}  // namespace ReturnPress
