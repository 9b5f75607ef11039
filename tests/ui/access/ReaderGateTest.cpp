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

}  // namespace
