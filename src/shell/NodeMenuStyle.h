#pragma once

#include <QProxyStyle>

// The style of the tray's node submenu and its runs: the application's style,
// except that
//  - a menu taller than the screen scrolls in one column instead of spreading
//    into as many columns as the screen is wide, so that a long menu stays one
//    list read from top to bottom, and opening it paints a column rather than
//    most of the screen;
//  - an entry's latency, the text after its tab, is set right-aligned in a
//    smaller font, in the secondary text colour, or in red for a time-out
//    (any text but a number of milliseconds).
class NodeMenuStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Gives the menu this style; one instance is shared by every such menu.
  static void apply(QWidget* menu);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;

  // The red of a time-out on a menu of that background.
  static QColor timeoutColor(const QColor& background);

 private:
  explicit NodeMenuStyle(QStyle* base);
};
