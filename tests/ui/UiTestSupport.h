#pragma once

#include "harness/WaitUntil.h"
#include "model/AppModel.h"

#include <QTextDocument>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace UiTest {

// What a tooltip reads on screen: Qt renders it as rich text when it looks
// like markup, else as it is.
inline QString shownToolTip(const QString& tip) {
  QTextDocument doc;
  if (Qt::mightBeRichText(tip)) {
    doc.setHtml(tip);
  } else {
    doc.setPlainText(tip);
  }
  return doc.toPlainText();
}

// A model that reaches no core: nothing in these tests starts it.
inline std::unique_ptr<AppModel> model() {
  AppModel::Environment env;
  env.socketPaths = QStringList{QStringLiteral("/nonexistent/yarvo-ui-test.sock")};
  return std::make_unique<AppModel>(QStringLiteral("uitest"), env);
}

inline void enter(QWidget* w) {
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(w, &e);
}

inline void leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(w, &e);
}

// A left click at a point of the widget.
inline void click(QWidget* w, QPointF at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

inline void click(QWidget* w) { click(w, QPointF(w->width() / 2.0, w->height() / 2.0)); }

}  // namespace UiTest
