#include "ui/dialogs/DefaultButton.h"

#include "ui/controls/Busy.h"

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace DefaultButton {
namespace {
const char* const kStart = "yarvoDialogStart";
}

void bind(QWidget* owner, QAbstractButton* button) {
  // A click on a part that takes no focus (a segmented choice, a label)
  // leaves the focus in the owner rather than on the window behind it, so
  // the keys still reach the default.
  if (owner->focusPolicy() == Qt::NoFocus) owner->setFocusPolicy(Qt::ClickFocus);
  QPointer<QAbstractButton> target(button);
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(QKeySequence(key), owner);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, owner, [owner, target] {
      // A disabled, busy or hidden default (a request in flight, an
      // installing update) ignores the key, as the button ignores clicks.
      if (target && Busy::pressable(target) && target->isVisibleTo(owner)) target->click();
    });
  }
}

void startOn(QAbstractButton* button) {
  button->setProperty(kStart, true);
}

QAbstractButton* start(const QWidget* view) {
  for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
    if (button->property(kStart).toBool() && button->isEnabled() && button->isVisibleTo(view))
      return button;
  }
  return nullptr;
}

}  // namespace DefaultButton
