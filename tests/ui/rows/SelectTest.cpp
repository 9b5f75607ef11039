#include "ui/UiTestSupport.h"

#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookSelect.h"

#include "base/Theme.h"

#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

QList<QAction*> entries(QMenu* menu) { return menu->actions(); }

double distance(const QColor& a, const QColor& b) {
  return std::hypot(a.redF() - b.redF(), a.greenF() - b.greenF(), a.blueF() - b.blueF());
}

// How many pixels of an area are of the danger colour's kind: clearly red,
// which the text colour and its anti-aliased edges never are.
int reddish(const QImage& shot, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.redF() - std::max(c.greenF(), c.blueF()) > 0.12) ++count;
    }
  return count;
}

// A menu follows the appearance (a dark surface on a dark window), and a
// destructive entry ("删除") is written in the danger colour, the others in
// the text colour. The highlighted entry (the mouse over it, the arrow keys
// on it) lies on the selection colour, which stands out from the menu in
// both appearances; a destructive entry highlighted reads in the text colour
// on it.
TEST(ThemedMenu, FollowsTheAppearanceMarksADestructiveEntryAndHighlightsOnTheSelection) {
  struct Restore {
    ~Restore() { Theme::setDark(false); }
  } restore;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Theme::setDark(dark);
    ThemedMenu menu;
    QAction* edit = menu.addAction(QStringLiteral("编辑编辑编辑"));
    QAction* removal = menu.addAction(QStringLiteral("删除删除删除"));
    ThemedMenu::markDestructive(removal);
    EXPECT_FALSE(ThemedMenu::destructive(edit));
    EXPECT_TRUE(ThemedMenu::destructive(removal));
    emit menu.aboutToShow();
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage shot = menu.grab().toImage();
    const QRect editRow = menu.actionGeometry(edit);
    const QRect removalRow = menu.actionGeometry(removal);
    const QColor background = shot.pixelColor(editRow.right() - 2, editRow.center().y());
    EXPECT_LT(distance(background, Theme::surface()), 0.1) << background.name().toStdString();
    EXPECT_GT(reddish(shot, removalRow), 10);
    EXPECT_EQ(reddish(shot, editRow), 0);

    for (QAction* entry : {edit, removal}) {
      menu.setActiveAction(entry);
      const QImage lit = menu.grab().toImage();
      const QRect row = menu.actionGeometry(entry);
      const QColor fill = lit.pixelColor(row.right() - 2, row.center().y());
      EXPECT_LT(distance(fill, Theme::selection()), 0.1) << fill.name().toStdString();
      EXPECT_GE(Theme::contrast(fill, Theme::surface()), 1.5) << fill.name().toStdString();
      EXPECT_EQ(reddish(lit, row), 0);
    }
  }
}

TEST(LookSelect, ShowsTheFirstTitleWhoseValueIsTheSelection) {
  LookSelect s({{QStringLiteral("a"), QStringLiteral("One")}, {QStringLiteral("b"), QStringLiteral("Two")},
                {QStringLiteral("b"), QStringLiteral("Two again")}},
               QStringLiteral("b"), {});
  EXPECT_EQ(s.shownTitle(), QStringLiteral("Two"));
  EXPECT_EQ(s.height(), 42);
  s.setSelection(QStringLiteral("zz"));
  EXPECT_EQ(s.shownTitle(), QString());
}

TEST(LookSelect, MenuChecksEveryEqualValueAndSitsOnTheLastOfThem) {
  LookSelect s({{QStringLiteral("a"), QStringLiteral("One")}, {QStringLiteral("b"), QStringLiteral("Two")},
                {QStringLiteral("b"), QStringLiteral("Two again")}},
               QStringLiteral("b"), {});
  QAction* at = nullptr;
  std::unique_ptr<QMenu> menu(s.buildMenu(&at));
  const QList<QAction*> items = entries(menu.get());
  ASSERT_EQ(items.size(), 3);
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isChecked());
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_EQ(at, items[2]);
  // Radio items: a dot on the chosen, no empty boxes beside the others.
  for (QAction* item : items) {
    ASSERT_TRUE(item->actionGroup());
    EXPECT_EQ(item->actionGroup(), items[0]->actionGroup());
    EXPECT_TRUE(item->actionGroup()->isExclusive());
  }
}

TEST(LookSelect, WithoutMatchNoEntryIsCheckedOrPositioned) {
  LookSelect s({{QStringLiteral("a"), QStringLiteral("One")}}, QStringLiteral("x"), {});
  QAction* at = reinterpret_cast<QAction*>(1);
  std::unique_ptr<QMenu> menu(s.buildMenu(&at));
  EXPECT_EQ(at, nullptr);
  EXPECT_FALSE(entries(menu.get())[0]->isChecked());
  LookSelect empty({}, QStringLiteral("x"), {});
  std::unique_ptr<QMenu> none(empty.buildMenu());
  EXPECT_TRUE(entries(none.get()).isEmpty());
}

TEST(LookSelect, ChoosingAnEntryWritesItsValueAlsoTheSelectedOne) {
  QStringList written;
  LookSelect s({{QStringLiteral("a"), QStringLiteral("One")}, {QStringLiteral("b"), QStringLiteral("Two")}},
               QStringLiteral("a"), [&](const QString& v) { written << v; });
  std::unique_ptr<QMenu> menu(s.buildMenu());
  entries(menu.get())[1]->trigger();
  EXPECT_EQ(s.selection(), QStringLiteral("b"));
  EXPECT_EQ(s.shownTitle(), QStringLiteral("Two"));
  std::unique_ptr<QMenu> again(s.buildMenu());
  entries(again.get())[1]->trigger();
  EXPECT_EQ(written, (QStringList{QStringLiteral("b"), QStringLiteral("b")}));
}

TEST(LookSelect, TitlesWithAmpersandShowOneAmpersand) {
  LookSelect s({{QStringLiteral("a"), QStringLiteral("R&D")}}, QStringLiteral("a"), {});
  std::unique_ptr<QMenu> menu(s.buildMenu());
  EXPECT_EQ(entries(menu.get())[0]->text(), QStringLiteral("R&&D"));
  EXPECT_EQ(ClosureMenuItem::menuText(QStringLiteral("a&&b")), QStringLiteral("a&&&&b"));
}

TEST(LookSelect, HoverFollowsThePointer) {
  LookSelect s({}, QString(), {});
  UiTest::enter(&s);
  EXPECT_TRUE(s.hovered());
  UiTest::leave(&s);
  EXPECT_FALSE(s.hovered());
}

// Hovering a select strengthens its outline, in both appearances: the
// outline's contrast with the select's fill grows.
TEST(LookSelect, HoverMakesTheOutlineStronger) {
  struct Restore {
    ~Restore() { Theme::setDark(false); }
  } restore;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Theme::setDark(dark);
    LookSelect s({{QStringLiteral("a"), QStringLiteral("One")}}, QStringLiteral("a"), {});
    s.resize(200, s.height());
    // The middle of the left edge: the outline, clear of the corners and the text.
    const auto outline = [&s] { return s.grab().toImage().pixelColor(0, s.height() / 2); };
    const double resting = Theme::contrast(outline(), Theme::surface());
    UiTest::enter(&s);
    const double hovered = Theme::contrast(outline(), Theme::surface());
    UiTest::leave(&s);
    EXPECT_GE(resting, 3.0);
    EXPECT_GT(hovered, resting * 1.3) << resting << " at rest, " << hovered << " hovered";
  }
}

TEST(LookPickerRow, ChoosingTheSelectedEntryReportsNothing) {
  QStringList changes;
  LookPickerRow row(QStringLiteral("globe"), QStringLiteral("Language"), QStringLiteral("en"),
                    {{QStringLiteral("zh"), QStringLiteral("中文")}, {QStringLiteral("en"), QStringLiteral("English")}},
                    [&](const QString& v) { changes << v; });
  std::unique_ptr<QMenu> menu(row.picker()->buildMenu());
  entries(menu.get())[1]->trigger();
  EXPECT_TRUE(changes.isEmpty());
  entries(menu.get())[0]->trigger();
  EXPECT_EQ(changes, QStringList{QStringLiteral("zh")});
  // The row keeps no choice: the owner passes the new selection back.
  EXPECT_EQ(row.picker()->selection(), QStringLiteral("en"));
  row.setSelection(QStringLiteral("zh"));
  EXPECT_EQ(row.picker()->shownTitle(), QStringLiteral("中文"));
}

}  // namespace
