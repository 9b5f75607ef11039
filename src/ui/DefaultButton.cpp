#include "ui/DefaultButton.h"

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>

namespace DefaultButton {

void bind(QWidget* owner, QAbstractButton* button) {
  QPointer<QAbstractButton> target(button);
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(QKeySequence(key), owner);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, owner, [owner, target] {
      // A disabled or hidden default (a request in flight, an installing
      // update) ignores the key, as the button ignores clicks.
      if (target && target->isEnabled() && target->isVisibleTo(owner)) target->click();
    });
  }
}

}  // namespace DefaultButton
