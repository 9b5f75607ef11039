#pragma once

#include "ui/access/ReaderEvents.h"
#include "ui/access/RecordList.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QTest>

// While one lives, a screen reader listens: the events our controls send go,
// through the gate in front of a reader (ReaderGate), to its log instead of
// the platform, each with the name and role of what it is about. (Qt's own
// events reach a reader only while its bridge listens: tests/reader.)
class AccessEvents {
 public:
  struct Event {
    QAccessible::Event type;
    QString name;  // of the object or record the event is about
    int child = -1;  // the record's row, when it is a list's record
    QAccessible::State changed;
    int modelChange = -1;  // QAccessibleTableModelChangeEvent::ModelChangeType
    QAccessible::Role role = QAccessible::NoRole;
  };

  AccessEvents() {
    log() = {};
    Accessibility::listenForTesting(&record);
  }
  ~AccessEvents() { Accessibility::listenForTesting({}); }
  AccessEvents(const AccessEvents&) = delete;
  AccessEvents& operator=(const AccessEvents&) = delete;

  static QList<Event>& log() {
    static QList<Event> events;
    return events;
  }
  void clear() { log().clear(); }
  // Runs the event loop until the keyboard has rested in the lists: the
  // record it rests on has been told, and the next move is told at once.
  // False if it never rests.
  static bool rest() {
    QCoreApplication::processEvents();
    return QTest::qWaitFor([] { return !Accessibility::focusSettling(); });
  }
  QList<Event> of(QAccessible::Event type) const {
    QList<Event> found;
    for (const Event& event : log()) {
      if (event.type == type) found.append(event);
    }
    return found;
  }

 private:
  static void record(QAccessibleEvent* event) {
    Event e{event->type(), {}, -1, {}, -1};
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
      e.name = iface->text(QAccessible::Name);
      e.role = iface->role();
      if (auto* cell = iface->tableCellInterface()) e.child = cell->rowIndex();
    }
    if (event->type() == QAccessible::StateChanged)
      e.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    if (event->type() == QAccessible::TableModelChanged)
      e.modelChange = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
    log().append(e);
  }
};
