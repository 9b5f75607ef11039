#pragma once

#include <QApplication>
#include <QSize>
#include <QTest>
#include <QWidget>

// Shows `window` at `size` and makes it the active window, as the user's
// window is: keys reach it and the focus moves in it. False when it never
// became active.
inline bool showActive(QWidget& window, QSize size) {
  window.resize(size);
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}
