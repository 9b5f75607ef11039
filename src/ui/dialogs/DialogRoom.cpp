/*
 * Keeps the offered height as a dynamic property on the view itself, so set() makes Qt send the
 * view the event that changed() recognises.
 */
#include "ui/dialogs/DialogRoom.h"

#include <QDynamicPropertyChangeEvent>
#include <QVariant>
#include <QWidget>

namespace DialogRoom {

namespace {
const char* const kProperty = "yarvoDialogRoom";
}

void set(QWidget* view, int height) {
  // A property never set is an invalid QVariant, unequal to any int, so the first height is
  // written even when it is 0.
  if (view->property(kProperty) == QVariant(height)) return;
  view->setProperty(kProperty, height);
}

std::optional<int> of(const QWidget* view) {
  const QVariant room = view->property(kProperty);
  if (!room.isValid()) return std::nullopt;
  return room.toInt();
}

bool changed(const QEvent* event) {
  return event->type() == QEvent::DynamicPropertyChange &&
         static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == kProperty;
}

}  // namespace DialogRoom
