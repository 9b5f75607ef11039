#pragma once

// The program on the sample core, its window shown on a reader's session
// (tests/harness/reader-bus), and an ear: an update handler installed as a
// reader's bridge would be, behind the program's own gate, that hears every
// event Qt would hand on to a screen reader.

#include "SampleCore.h"

#include "app/Program.h"
#include "harness/CoreRoutes.h"
#include "harness/SampleProgram.h"
#include "harness/StandInCore.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "shell/RootView.h"
#include "ui/access/RecordList.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One event as a reader receives it, with what it carries.
struct Heard {
  QAccessible::Event type = QAccessible::InvalidEvent;
  QObject* object = nullptr;  // only compared: it may be gone
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  // Every text the event hands on or points at: the text inserted, removed or
  // set, the value, the text of the object's text interface.
  QStringList texts;
  int record = -1;  // the row, for a list's record
  int modelChange = -1;
};

class Ear {
 public:
  // Installed before the program, which puts its gate in front.
  static void install() {
    QAccessible::installUpdateHandler(&hear);
    heard().clear();
  }
  static void remove() { QAccessible::installUpdateHandler(nullptr); }
  static QList<Heard>& heard() {
    static QList<Heard> events;
    return events;
  }
  static void clear() { heard().clear(); }
  static QList<Heard> of(QAccessible::Event type) {
    QList<Heard> found;
    for (const Heard& h : heard())
      if (h.type == type) found.append(h);
    return found;
  }

 private:
  static void hear(QAccessibleEvent* event) {
    Heard h;
    h.type = event->type();
    h.object = event->object();
    QAccessibleInterface* iface =
        event->type() == QAccessible::ObjectDestroyed ? nullptr : event->accessibleInterface();
    if (iface && iface->isValid()) {
      h.role = iface->role();
      h.name = iface->text(QAccessible::Name);
      h.texts << iface->text(QAccessible::Value);
      if (auto* cell = iface->tableCellInterface()) h.record = cell->rowIndex();
      if (QAccessibleTextInterface* text = iface->textInterface();
          text && iface->role() == QAccessible::EditableText)
        h.texts << text->text(0, text->characterCount());
    }
    switch (event->type()) {
      case QAccessible::TextInserted:
        h.texts << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
      case QAccessible::TextRemoved:
        h.texts << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
      case QAccessible::TextUpdated:
        h.texts << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()
                << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
        break;
      case QAccessible::ValueChanged:
        h.texts << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        break;
      case QAccessible::TableModelChanged:
        h.modelChange = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType();
        break;
      default:
        break;
    }
    heard().append(h);
  }
};

class ReaderSession : public ::testing::Test, protected SampleProgram {
 protected:
  ~ReaderSession() override {
    program_.reset();
    settle();
    Ear::remove();
  }

  // Starts the program on a sample core with `options`, in the language given,
  // and waits until Qt's bridge has a reader.
  void start(SampleOptions options, const QString& language = QStringLiteral("zh")) {
    Ear::install();
    make(options, language);
    program_->delegate().applicationDidFinishLaunching();
    settle();
    QWidget* window = program_->delegate().window();
    ASSERT_NE(window, nullptr);
    window->resize(760, 560);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 10000) QTest::qWait(50);
    ASSERT_TRUE(QAccessible::isActive())
        << "no reader on the bus: run under tests/harness/reader-bus";
    pass();
    Ear::clear();
  }

  // Runs the event loop until the keyboard has rested in the lists: the
  // record it rests on has been told, and the next move is told at once.
  static bool keyboardRests() {
    QCoreApplication::processEvents();
    return QTest::qWaitFor([] { return !Accessibility::focusSettling(); });
  }

  AppModel& model() { return program_->model(); }
  RootView* root() { return program_->delegate().rootView(); }
  QWidget* window() { return program_->delegate().window(); }
};
