#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Counts the paint events of a widget and the widgets inside it in its window
// (all of a window's, given the window), by class name: a view that answers
// an unchanged value with work shows up here.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  QStringList painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && (widget == root_ || root_->isAncestorOf(widget))) {
        painted << QString::fromLatin1(widget->metaObject()->className());
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* root_;
};
