#pragma once

#include <QAccessible>
#include <QStringList>

class QAccessibleInterface;
class QObject;
class QWidget;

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
// cheap while no reader listens (see ReaderEvents.h for the tests' ear).

// A name change of a quiet object (see setQuiet) is not sent.
void nameChanged(QObject* object);
void descriptionChanged(QObject* object);
void stateChanged(QObject* object, QAccessible::State changed);
void valueChanged(QObject* object, const QVariant& value);
// `widget` reads with another role now (a password field that shows its
// text is a plain text). A reader keeps the role it first learnt of an
// object: the widget's reader object goes and a new one comes in its place,
// with the focus when the widget has it. Interfaces of the widget held
// before are gone.
void roleChanged(QWidget* widget);
// A message that appeared because of what the user did or because the state
// changed (a toast, a failure line, "copied", the connection reached) is read
// out once: the object, a live message (setLive), says it is shown as a
// notification, the one role that a reader (Orca) speaks as it appears. Sent
// once the event loop runs again, when the object is in sight; calls for one
// object in one turn make one announcement. The message stays in the tree,
// readable, while it is shown.
void announce(QObject* object);
// The choice of a painted group (segments, the mode picker) moved from one
// child to another (-1: none): both say so, and the new one takes the
// reader's focus while the group has the keyboard's.
void choiceChanged(QObject* group, int from, int to);

// A painted text that titles a page or a dialog reads as a heading.
void setHeading(QWidget* widget);
bool isHeading(const QWidget* widget);
template <class Widget>
Widget* heading(Widget* widget) {
  setHeading(widget);
  return widget;
}
// The text of the first heading inside `widget` (a dialog's title).
QString headingOf(const QWidget* widget);

// Another page or screen took the place of the one shown while the focus
// stayed outside it (a sidebar tab chosen with Return, the window back from
// the unreachable screen): no focus move names it, so a reader is told its
// title as a message (announce), `title` or else its first heading.
void announceTitle(QWidget* page, const QString& title = QString());

// A part of a screen that one title names (a form of the sign-in screen): a
// reader whose focus moves into it from outside hears the title first, as it
// hears a dialog's name. Called again when the title changes.
void setRegion(QWidget* widget, const QString& title);
bool isRegion(const QWidget* widget);

// A dialog view that asks the user to confirm reads as an alert.
void setAlert(QWidget* widget);
bool isAlert(const QWidget* widget);

// A painted text that shows messages (a failure line, "copied", a status),
// or a panel of them (a result): it reads as a notification (a panel named by
// the texts it shows), and is read out by itself, once, as its text changes
// while it is in sight and as it is shown again after it was hidden itself;
// not as it first appears with its window, page or dialog. announce() reads
// it out again as it stands (the same failure after a new try).
void setLive(QWidget* widget);
bool isLive(const QWidget* widget);

// A figure that changes every second or so (a rate): a reader reads it when
// it asks, and is not told of each change.
void setQuiet(QWidget* widget);
bool isQuiet(const QObject* object);

// The texts a reader reads inside `widget`, in order, joined as spoken text
// (SpokenText::join): the name of a button whose label is a row of child
// views (a card, a tile, a quick link).
QString shownText(const QWidget* widget);
QStringList shownTexts(const QWidget* widget);

// Gives `widget` the description a reader hears after its name (what a
// sighted user reads beside it: a price, a state line) and, when it changed,
// tells the reader; Qt's own setter tells nobody. It is kept as it is said
// (SpokenText: its separators pauses, its marks words, bounded).
void describe(QWidget* widget, const QString& description);

// A panel in place of what a page would show (nothing yet, nothing at all, a
// list too large to show), or a figure the page is there for (the balance,
// the commission), that offers no action of its own: without a stop
// of its own, a reader moving by Tab passes it and never hears why the page
// is empty. While a reader listens it is a Tab stop, named by its title and
// its text together (a reader speaks no description of a focused text); a
// sighted user of the keyboard, who reads it where it stands, meets no stop
// that does nothing. A panel that does offer an action (a button of its own,
// which the keyboard reaches) is never a stop. Names are kept as said.
void setNote(QWidget* panel, const QString& title, const QString& text, bool hasAction);
bool isNote(const QWidget* widget);
// Makes the notes stops, or not, for whether a reader listens now: called
// as a reader comes or goes (install() watches Qt's bridge).
void followReader();

}  // namespace Accessibility
