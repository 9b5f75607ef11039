#pragma once

#include <QProxyStyle>

// The application's style, except that a menu taller than the screen scrolls
// in one column instead of spreading into as many columns as the screen is
// wide. A long menu then stays one list read from top to bottom, and opening
// it paints a column rather than most of the screen.
class ScrollingMenuStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Makes the menu scroll; the style is shared by every such menu.
  static void apply(QWidget* menu);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  explicit ScrollingMenuStyle(QStyle* base);
};
