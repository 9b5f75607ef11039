#pragma once

#include <QScrollBar>

class QAbstractScrollArea;
class QScrollArea;

// A slim vertical scroll indicator in the theme's colours: only the thumb is
// drawn, so it suits both appearances (the platform bar stays light in dark).
class ThinScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ThinScrollBar(QWidget* parent = nullptr);

  // Gives a scroll area this bar as its vertical one.
  static void install(QAbstractScrollArea* area);
  // A scroll area that scrolls vertically only, with this bar, frameless and
  // without a background of its own (what lies behind shows through).
  static QScrollArea* verticalArea(QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
