#pragma once

#include "ui/page/PageScaffold.h"

class AppModel;
class TextLabel;

// The frame of the shop and wallet sub-pages: a page scaffold without width
// limit whose header holds the back button, the title with an optional
// subtitle, the trailing view and the support button.
class ShopSubPage : public PageScaffold {
  Q_OBJECT

 public:
  ShopSubPage(AppModel& m, const QString& title, const QString& subtitle, QWidget* trailing, QWidget* content,
              QWidget* parent = nullptr);

 private:
  static QWidget* headerRow(AppModel& m, const QString& title, const QString& subtitle, QWidget* trailing);
};
