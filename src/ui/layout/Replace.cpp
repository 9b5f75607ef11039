/*
 * Swaps a box layout's current widget, appending the new one last.
 */
#include "ui/layout/Replace.h"

#include <QBoxLayout>
#include <QWidget>

void replaceShown(QBoxLayout* box, QWidget*& shown, QWidget* next) {
  if (shown) {
    shown->hide();
    shown->deleteLater();
  }
  shown = next;
  if (next) box->addWidget(next);
}
