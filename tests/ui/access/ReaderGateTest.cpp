// What the gate in front of a screen reader lets through of a window's
// activations: Qt tells a reader the active window is active again each time
// a pop-up menu opens or closes over it; only a window that becomes the
// active one is news.
#include "ui/UiTestSupport.h"

#include "ui/access/Accessibility.h"
#include "ui/access/ReaderGate.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

namespace {

// The application's active window, as Qt has it when it tells a reader of a
// window's state (before it takes a newly focused window for the active one).
void makeActive(QWidget* window) {
  if (window) window->activateWindow();
  QApplication::setActiveWindow(window);
  if (window) ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_EQ(QApplication::activeWindow(), window);
}

TEST(ReaderGate, AWindowIsToldActiveOnlyWhenItBecomesTheActiveOne) {
  Accessibility::install();
  // Windows as a reader knows them (the program's is a main window).
  QMainWindow main;
  QMainWindow other;
  for (QWidget* window : {&main, &other}) {
    window->resize(200, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  QList<QObject*> told;
  const ReaderGate::Deliver ear = [&told](QAccessibleEvent* event) { told << event->object(); };
  QAccessible::State active;
  active.active = true;
  // As Qt sends it: the window's state has changed, the reader asks which way.
  const auto tell = [&](QWidget* window) {
    QAccessibleStateChangeEvent changed(window, active);
    ReaderGate::pass(&changed, ear);
  };

  const struct {
    const char* what;
    QWidget* active;  // the application's active window as the event comes
    QWidget* about;   // the window it tells of
    bool heard;
  } steps[] = {
      {"the window shows, none was active", nullptr, &main, true},
      {"a menu opens over it", &main, &main, false},
      {"the menu closes", &main, &main, false},
      {"the focus leaves it for another window", &main, &main, false},
      {"the other window takes the focus", &main, &other, true},
      {"back to the window", &other, &main, true},
      {"the focus leaves the application", &main, &main, false},
      {"and comes back", nullptr, &main, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    makeActive(step.active);
    told.clear();
    tell(step.about);
    EXPECT_EQ(told.size(), step.heard ? 1 : 0);
  }

  // A control inside a window is no window: its states are told as they come.
  makeActive(&main);
  QWidget* inside = new QWidget(&main);
  told.clear();
  tell(inside);
  tell(inside);
  EXPECT_EQ(told.size(), 2);
}

// A field's caret and selection are told only once a reader has been told
// the field has the focus: a field filled from the state as its form shows,
// or moving its caret as it takes the focus (before Qt tells of the focus),
// would otherwise be taken by a reader for the focus, which then says
// nothing when the focus is told.
TEST(ReaderGate, ACaretOrSelectionIsToldOnlyOfTheFieldAReaderKnowsHasTheFocus) {
  Accessibility::install();
  // In front of Qt's own events, as in the program: Qt's focus events are seen.
  ReaderGate::install();
  QWidget window;
  auto* field = new QLineEdit(QStringLiteral("abc"), &window);
  auto* other = new QLineEdit(QStringLiteral("xyz"), &window);
  window.resize(200, 100);
  window.show();
  ASSERT_NO_FATAL_FAILURE(makeActive(&window));
  QList<QAccessible::Event> told;
  const ReaderGate::Deliver ear = [&told](QAccessibleEvent* event) { told << event->type(); };
  const auto moves = [&](QLineEdit* edit) {
    QAccessibleTextCursorEvent caret(edit, 1);
    ReaderGate::pass(&caret, ear);
    QAccessibleTextSelectionEvent selection(edit, 0, 2);
    ReaderGate::pass(&selection, ear);
    QAccessibleTextInsertEvent inserted(edit, 3, QStringLiteral("d"));
    ReaderGate::pass(&inserted, ear);
  };
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  QAccessibleEvent away(other, QAccessible::Focus);
  ReaderGate::pass(&away, ear);
  told.clear();
  moves(field);  // as the field takes the focus, before Qt tells of it
  EXPECT_EQ(told, QList<QAccessible::Event>{QAccessible::TextInserted});
  told.clear();
  QAccessibleEvent focus(field, QAccessible::Focus);
  ReaderGate::pass(&focus, ear);
  moves(field);
  moves(other);
  EXPECT_EQ(told,
            (QList<QAccessible::Event>{QAccessible::Focus, QAccessible::TextCaretMoved,
                                       QAccessible::TextSelectionChanged, QAccessible::TextInserted,
                                       QAccessible::TextInserted}));
  // Qt's events go straight on again for the tests after this one.
  QAccessible::installUpdateHandler(nullptr);
}

}  // namespace
