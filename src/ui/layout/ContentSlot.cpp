#include "ui/layout/ContentSlot.h"

#include <QVBoxLayout>

ContentSlot::ContentSlot(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void ContentSlot::setView(QWidget* view) {
  if (view_) {
    view_->hide();
    view_->deleteLater();
  }
  view_ = view;
  if (view) layout()->addWidget(view);
}
