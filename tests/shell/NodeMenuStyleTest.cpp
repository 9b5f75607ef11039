#include "shell/NodeMenuStyle.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

namespace {

struct Menu : QMenu {
  using QMenu::initStyleOption;
};

// An entry of the menu drawn alone, on the menu's own background.
QImage drawnEntry(Menu& menu, QAction* action, bool selected = false) {
  QStyleOptionMenuItem option;
  menu.initStyleOption(&option, action);
  option.rect = menu.actionGeometry(action);
  if (selected) option.state |= QStyle::State_Selected;
  QImage image(menu.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(menu.palette().color(QPalette::Window));
  QPainter painter(&image);
  menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
  painter.end();
  return image.copy(option.rect);
}

// Pixels of the entry's right half close to the colour.
int pixelsNear(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = image.width() / 2; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40 &&
          qAbs(c.blue() - color.blue()) < 40)
        ++count;
    }
  }
  return count;
}

}  // namespace

TEST(NodeMenuStyle, ALatencyIsSecondaryAndATimeOutRedOnTheRight) {
  Menu menu;
  NodeMenuStyle::apply(&menu);
  QAction* fast = menu.addAction(QStringLiteral("node-1\t42 ms"));
  QAction* late = menu.addAction(QStringLiteral("node-2\tTimeout"));
  menu.adjustSize();
  const QColor red = NodeMenuStyle::timeoutColor(menu.palette().color(QPalette::Window));
  EXPECT_GT(pixelsNear(drawnEntry(menu, late), red), 8);
  EXPECT_EQ(pixelsNear(drawnEntry(menu, fast), red), 0);
  // Selected, the latency reads in the highlight's text colour.
  EXPECT_EQ(pixelsNear(drawnEntry(menu, late, true), red), 0);
  // The latency is not in the title's full-strength text colour.
  const QColor text = menu.palette().color(QPalette::Text);
  EXPECT_EQ(pixelsNear(drawnEntry(menu, fast), text), 0);
}

TEST(NodeMenuStyle, ALongMenuScrollsInOneColumn) {
  QMenu menu;
  NodeMenuStyle::apply(&menu);
  EXPECT_TRUE(menu.style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, &menu));
  // The application's own style is left as it was.
  QMenu plain;
  EXPECT_NE(plain.style(), menu.style());
}

// The chosen node is marked by a check in a column of its own, left of its
// flag; the flag of a chosen node looks as any other's, with no frame round it.
TEST(NodeMenuStyle, TheChosenEntryCarriesACheckAndItsFlagStaysAsItIs) {
  Menu menu;
  NodeMenuStyle::apply(&menu);
  QPixmap flag(20, 14);
  flag.fill(QColor(0x20, 0x60, 0xC0));
  QAction* chosen = menu.addAction(QIcon(flag), QStringLiteral("Tokyo 01\t42 ms"));
  QAction* other = menu.addAction(QIcon(flag), QStringLiteral("Tokyo 01\t42 ms"));
  for (QAction* action : {chosen, other}) action->setCheckable(true);
  chosen->setChecked(true);
  menu.adjustSize();
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "active" : "not active");
    const QImage marked = drawnEntry(menu, chosen, selected);
    const QImage plain = drawnEntry(menu, other, selected);
    ASSERT_EQ(marked.size(), plain.size());
    // Only the check column tells them apart.
    int outside = 0;
    QRect differs;
    for (int y = 0; y < marked.height(); ++y) {
      for (int x = 0; x < marked.width(); ++x) {
        if (marked.pixel(x, y) == plain.pixel(x, y)) continue;
        differs |= QRect(x, y, 1, 1);
        if (x >= NodeMenuStyle::kCheckColumn) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "differs in " << differs.x() << "," << differs.y() << " "
                          << differs.width() << "x" << differs.height();
    // The check is there, in the entry's text colour, and reads against
    // the entry's background.
    const QColor ink = menu.palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    int inked = 0;
    for (int y = 0; y < marked.height(); ++y) {
      for (int x = 0; x < NodeMenuStyle::kCheckColumn; ++x) {
        const QColor c = marked.pixelColor(x, y);
        if (qAbs(c.red() - ink.red()) < 60 && qAbs(c.green() - ink.green()) < 60 &&
            qAbs(c.blue() - ink.blue()) < 60 && marked.pixel(x, y) != plain.pixel(x, y))
          ++inked;
      }
    }
    EXPECT_GT(inked, 6);
  }
}
