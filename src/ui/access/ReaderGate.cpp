#include "ui/access/ReaderGate.h"

#include "ui/access/AccessibleSecret.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/RecordList.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWidget>

namespace ReaderGate {
namespace {

// The handler that was installed before the gate; null: Qt's bridge.
QAccessible::UpdateHandler behind = nullptr;
// While an announcement goes out.
bool announcing = false;

void handle(QAccessibleEvent* event);

// Qt hands an event to its bridge only while no handler is installed: the
// gate steps aside for the one event. A list's row change stops here: Qt has
// applied it to the list's interface already, before the gate, and would do
// so again; the bridge does nothing with it.
void toBridge(QAccessibleEvent* event) {
  if (behind) {
    behind(event);
    return;
  }
  if (event->type() == QAccessible::TableModelChanged) return;
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&handle);
}

void handle(QAccessibleEvent* event) {
  pass(event, &toBridge);
}

QObject* objectOf(QAccessibleEvent* event) {
  if (QObject* object = event->object()) return object;
  QAccessibleInterface* iface = event->accessibleInterface();
  return iface ? iface->object() : nullptr;
}

// A widget in no window a reader can reach: one being built before it is put
// in its place (a list's new cell), or in a window that was never shown.
bool outOfReach(const QWidget* widget) {
  return !widget->window()->windowHandle();
}

// A widget inside a list of records (a cell, a control of a cell), below
// the list and in the list's window.
bool inRecordCell(const QWidget* widget) {
  for (const QWidget* above = widget; above && !above->isWindow();) {
    above = above->parentWidget();
    if (above && dynamic_cast<const AccessibleRecords*>(above)) return true;
  }
  return false;
}

// What a cell's widgets may still say: only about the widget that has the
// keyboard, and that it has it.
bool heardFromCell(const QAccessibleEvent* event, const QWidget* widget) {
  switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::ObjectDestroyed:
      return true;
    default:
      return widget == QApplication::focusWidget();
  }
}

// A text event of a field that does not show what is typed, as the field's
// text interface reads: one mask character for each typed one.
void passMasked(QAccessibleEvent* event, QLineEdit* edit, const Deliver& deliver) {
  const auto mask = [edit](const QString& typed) { return AccessibleSecret::masked(edit, typed); };
  switch (event->type()) {
    case QAccessible::TextInserted: {
      const auto* typed = static_cast<QAccessibleTextInsertEvent*>(event);
      const QString shown = mask(typed->textInserted());
      if (shown.isEmpty()) return;
      QAccessibleTextInsertEvent masked(edit, typed->changePosition(), shown);
      masked.setCursorPosition(typed->cursorPosition());
      deliver(&masked);
      return;
    }
    case QAccessible::TextRemoved: {
      const auto* typed = static_cast<QAccessibleTextRemoveEvent*>(event);
      const QString shown = mask(typed->textRemoved());
      if (shown.isEmpty()) return;
      QAccessibleTextRemoveEvent masked(edit, typed->changePosition(), shown);
      masked.setCursorPosition(typed->cursorPosition());
      deliver(&masked);
      return;
    }
    case QAccessible::TextUpdated: {
      const auto* typed = static_cast<QAccessibleTextUpdateEvent*>(event);
      const QString removed = mask(typed->textRemoved());
      const QString inserted = mask(typed->textInserted());
      if (removed.isEmpty() && inserted.isEmpty()) return;
      QAccessibleTextUpdateEvent masked(edit, typed->changePosition(), removed, inserted);
      masked.setCursorPosition(typed->cursorPosition());
      deliver(&masked);
      return;
    }
    case QAccessible::ValueChanged: {
      const auto* typed = static_cast<QAccessibleValueChangeEvent*>(event);
      QAccessibleValueChangeEvent masked(edit, mask(typed->value().toString()));
      deliver(&masked);
      return;
    }
    default:
      // Focus, the caret's and the selection's moves, states: offsets and
      // flags, no text.
      deliver(event);
  }
}

// A scroll bar that moves because the keyboard moved in the page (a list's
// current record, a field): a reader speaks the moves of the control it is
// on only, and each one would cost it a trip back over the bus.
bool scrolledAlong(const QAccessibleEvent* event, const QWidget* widget) {
  return event->type() == QAccessible::ValueChanged && qobject_cast<const QScrollBar*>(widget) &&
         widget != QApplication::focusWidget();
}

// A text change of a widget out of sight: a field on a hidden form that
// follows the one typed into (the reset form's address follows the sign-in
// form's) would tell of its whole old text removed and its whole new text
// inserted at every key.
bool textOutOfSight(const QAccessibleEvent* event, const QWidget* widget) {
  switch (event->type()) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
      return !widget->isVisible();
    default:
      return false;
  }
}

// Whether Qt's own events pass the gate (the program's), and so its focus
// events: the object a reader was last told has the focus.
bool gateInstalled = false;
QPointer<QObject> toldFocus;

// The caret or the selection of a field moved before a reader was told the
// field has the focus: its text set from the state as its form shows, or
// moved as it takes the focus (Qt tells of the focus last). A reader takes
// such a move for the focus, silently, and then says nothing when the focus
// is told ("立即注册" moving to the registration form's first field).
bool caretBeforeFocus(const QAccessibleEvent* event, const QObject* object) {
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
      return object != QApplication::focusWidget() || (gateInstalled && object != toldFocus.data());
    default:
      return false;
  }
}

// Qt tells a reader a window's active state each time the window system's
// focus enters or leaves the window, before the application takes the window
// for its active one: with a pop-up menu that is as the menu opens and as it
// closes, while the window never stops being the active one, and a reader
// moves to the window it is told of. Only a window that is becoming the
// active one is news.
bool repeatsActivation(QAccessibleEvent* event) {
  if (event->type() != QAccessible::StateChanged ||
      !static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active)
    return false;
  QAccessibleInterface* iface = event->accessibleInterface();
  // The bridge tells a reader of windows only.
  if (!iface || iface->role() != QAccessible::Window) return false;
  return iface->object() && iface->object() == QApplication::activeWindow();
}

bool isNotification(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  return iface && iface->role() == QAccessible::Notification;
}

}  // namespace

void install() {
  gateInstalled = true;
  const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&handle);
  if (before != &handle) behind = before;
}

void pass(QAccessibleEvent* event, const Deliver& deliver) {
  QObject* object = objectOf(event);
  if (event->type() == QAccessible::Focus) toldFocus = object;
  if (object && object->isWidgetType() &&
      (textOutOfSight(event, static_cast<const QWidget*>(object)) ||
       caretBeforeFocus(event, object)))
    return;
  if (auto* edit = qobject_cast<QLineEdit*>(object);
      edit && edit->echoMode() != QLineEdit::Normal) {
    passMasked(event, edit, deliver);
    return;
  }
  if (object && object->isWidgetType()) {
    const auto* widget = static_cast<const QWidget*>(object);
    if (event->type() != QAccessible::ObjectDestroyed && outOfReach(widget)) return;
    if (inRecordCell(widget) && !heardFromCell(event, widget)) return;
    if (scrolledAlong(event, widget)) return;
  }
  if (event->type() == QAccessible::ObjectShow && !announcing && isNotification(event)) return;
  if (repeatsActivation(event)) return;
  deliver(event);
}

void sendAnnouncement(QAccessibleEvent& event) {
  QScopedValueRollback<bool> ours(announcing, true);
  Accessibility::send(event);
}

}  // namespace ReaderGate
