#include "ui/layout/ContentSlot.h"

#include "ui/page/TabStops.h"

#include <QVBoxLayout>

ContentSlot::ContentSlot(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void ContentSlot::setView(QWidget* view) {
  // The view that held the focus hands it to the one that follows it, before
  // it hides: Qt would pass it on to whatever follows in its chain.
  QWidget* focus = window()->focusWidget();
  const bool handOver = view_ && TabStops::holds(view_, focus);
  QPointer<QWidget> old = view_;
  view_ = view;
  if (view) {
    layout()->addWidget(view);
    if (handOver) {
      view->show();
      TabStops::focusFirst(view);
    }
  }
  if (old) {
    old->hide();
    old->deleteLater();
  }
}
