/*
 * Registers interface makers for a widget class and one of its two subclasses, then tells by the
 * role each widget reports which maker served it: the nearest registered class wins.
 */
#include "ui/UiTestSupport.h"

#include "ui/access/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Q_OBJECT gives each class its own meta-object, and so its own class name.
class PaintedBase : public QWidget {
  Q_OBJECT
};
class PaintedChild : public PaintedBase {
  Q_OBJECT
};
class PaintedOwn : public PaintedBase {
  Q_OBJECT
};

// The object must be a widget, or the cast yields null.
QAccessibleInterface* asStaticText(QObject* object) {
  return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::StaticText);
}
QAccessibleInterface* asButton(QObject* object) {
  return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Button);
}

TEST(Accessibility, APaintedClassAndItsSubclassesGetTheRegisteredInterface) {
  Accessibility::install();
  Accessibility::install();  // a second program in the same process
  // Both come before the first query, as Qt keeps the interface it makes for an object.
  Accessibility::add<PaintedBase>(&asStaticText);
  Accessibility::add<PaintedOwn>(&asButton);
  PaintedBase base;
  PaintedChild child;
  PaintedOwn own;
  QWidget plain;
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&base)->role(), QAccessible::StaticText);
  // Never registered itself, so it falls back to its base's maker.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&child)->role(), QAccessible::StaticText);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&own)->role(), QAccessible::Button);
  EXPECT_NE(QAccessible::queryAccessibleInterface(&plain)->role(), QAccessible::StaticText);
}

}  // namespace

#include "AccessibilityTest.moc"
