#pragma once

#include <QProxyStyle>

class QStyleOptionMenuItem;

// The style of the tray's node submenu and its runs: the application's style,
// except that
//  - a menu taller than the screen scrolls in one column instead of spreading
//    into as many columns as the screen is wide, so that a long menu stays one
//    list read from top to bottom, and opening it paints a column rather than
//    most of the screen;
//  - an entry's latency, the text after its tab, is set right-aligned in a
//    smaller font, in the secondary text colour, or in red for a time-out
//    (any text but a number of milliseconds);
//  - the chosen entry (a checked one: the chosen node, the automatic choice,
//    the run that holds the chosen node) carries a check mark in a column of
//    its own left of the flag, as every entry keeps room for one. Styles draw
//    a chosen entry that has a picture by framing the picture (Fusion's faint
//    sunken frame round a flag), which hardly reads as chosen.
class NodeMenuStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Gives the menu this style; one instance is shared by every such menu.
  static void apply(QWidget* menu);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;

  // The width of the column that holds the check mark.
  static constexpr int kCheckColumn = 20;

  // The red of a time-out on a menu of that background.
  static QColor timeoutColor(const QColor& background);

 private:
  explicit NodeMenuStyle(QStyle* base);
  // The entry without its latency and its check, moved right of the check
  // column, as the application's style draws it.
  void drawEntry(const QStyleOptionMenuItem& item, const QString& title, QPainter* painter,
                 const QWidget* widget) const;
  void drawLatency(const QStyleOptionMenuItem& item, const QString& latency,
                   QPainter* painter) const;
};
