#include "ui/access/Accessibility.h"

#include "ui/access/RecordList.h"
#include "ui/lists/VirtualGrid.h"

#include <QAccessibleInterface>
#include <QHash>
#include <QMetaObject>
#include <QObject>

namespace Accessibility {
namespace {

// Filled on the main thread at start, before any interface is asked for.
QHash<QByteArray, Maker>& makers() {
  static QHash<QByteArray, Maker> byClass;
  return byClass;
}

// Qt asks once for every class from the object's own up to QObject, most
// derived first, and keeps the first interface it gets.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object) return nullptr;
  const auto found = makers().constFind(className.toLatin1());
  return found == makers().constEnd() ? nullptr : (*found)(object);
}

}  // namespace

void add(const char* className, Maker maker) { makers().insert(QByteArray(className), maker); }

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&factory);
  add<VirtualGrid>(&RecordList::make);
}

void nameChanged(QObject* object) {
  if (!QAccessible::isActive() || !object) return;
  QAccessibleEvent event(object, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void descriptionChanged(QObject* object) {
  if (!QAccessible::isActive() || !object) return;
  QAccessibleEvent event(object, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

void stateChanged(QObject* object, QAccessible::State changed) {
  if (!QAccessible::isActive() || !object) return;
  QAccessibleStateChangeEvent event(object, changed);
  QAccessible::updateAccessibility(&event);
}

void valueChanged(QObject* object, const QVariant& value) {
  if (!QAccessible::isActive() || !object) return;
  QAccessibleValueChangeEvent event(object, value);
  QAccessible::updateAccessibility(&event);
}

void announce(QObject* object) {
  if (!QAccessible::isActive() || !object) return;
  // The role says Alert; the bridge passes a shown alert to the reader, which
  // reads it out (the Alert event itself does not reach AT-SPI).
  QAccessibleEvent event(object, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&event);
}

}  // namespace Accessibility
