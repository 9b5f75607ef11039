#include "shell/DialogSheet.h"

#include "base/Theme.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/paint/Paint.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

DialogSheet::DialogSheet(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // The host sizes the dialog itself; the sheet paints the surface behind it.
  // (No style sheet here: one would restyle every field of every dialog.)
  scroll_ = ThinScrollBar::verticalArea(this);
  scroll_->setWidgetResizable(false);
  layout->addWidget(scroll_);
  hide();
}

QWidget* DialogSheet::view() const {
  return scroll_->widget();
}

void DialogSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint::fill(p, rect(), 12, Theme::surface());
  Paint::stroke(p, rect(), 12, Theme::border());
}
