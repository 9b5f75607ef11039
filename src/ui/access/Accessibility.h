#pragma once

#include <QAccessible>

class QAccessibleInterface;
class QObject;

// What a screen reader learns of the painted controls. Qt gives a plain
// QWidget the role Client and no name, and exposes rows only for its own item
// views; a control that paints its text, a choice, a state or a list of
// recycled cells says what it shows through an interface of its own. One
// factory, installed once by the composition root before any window shows,
// finds that interface by the object's class: every layer adds the makers of
// its own painted classes (ui here, the layers above through their install
// functions), so no layer names a class above it.
namespace Accessibility {

// Makes the interface of one object of a registered class; nullptr leaves it
// to Qt's own factories.
using Maker = QAccessibleInterface* (*)(QObject* object);

// Registers `maker` for objects of the class that moc names `className`, and
// of its subclasses unless they have a maker of their own. A later
// registration of the same class replaces the earlier one.
void add(const char* className, Maker maker);

template <class Object>
void add(Maker maker) {
  add(Object::staticMetaObject.className(), maker);
}

// Installs the one factory (once per process; later calls do nothing) and the
// makers of the shared controls.
void install();

// Events a painted control sends when what it means changes, and only then;
// cheap while no reader listens.
void nameChanged(QObject* object);
void descriptionChanged(QObject* object);
void stateChanged(QObject* object, QAccessible::State changed);
void valueChanged(QObject* object, const QVariant& value);
// A live region: the object, whose role is Alert, appeared and is to be read
// at once (a toast, a failure line, "copied").
void announce(QObject* object);

}  // namespace Accessibility
