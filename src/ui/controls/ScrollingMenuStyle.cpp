#include "ui/controls/ScrollingMenuStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

ScrollingMenuStyle::ScrollingMenuStyle(QStyle* base) : QProxyStyle(base) {}

void ScrollingMenuStyle::apply(QWidget* menu) {
  // A proxy owns its base: it gets its own copy of the application's style,
  // never the application's instance. Made again if the application's style
  // has been replaced since.
  static QPointer<ScrollingMenuStyle> shared;
  QStyle* const app = QApplication::style();
  if (!shared || shared->baseStyle()->name() != app->name()) {
    shared = new ScrollingMenuStyle(QStyleFactory::create(app->name()));
    shared->setParent(qApp);
  }
  if (menu->style() != shared) menu->setStyle(shared);
}

int ScrollingMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
  if (hint == SH_Menu_Scrollable) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
