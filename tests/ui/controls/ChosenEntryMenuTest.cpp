#include "ui/controls/ChosenEntryMenu.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QTest>

#include <memory>

namespace {

using Opens = ChosenEntryMenu::Opens;

// A menu that opens a submenu of choices: five entries and a run of more
// that opens a submenu of its own, one of them checked (or none).
struct Menus {
  std::unique_ptr<ChosenEntryMenu> top = std::make_unique<ChosenEntryMenu>(Opens::asQtDoes);
  ChosenEntryMenu* choices = new ChosenEntryMenu(Opens::onChoice, top.get());
  ChosenEntryMenu* run = new ChosenEntryMenu(Opens::onChoice, choices);
  QList<QAction*> entries;
  int runOpenings = 0;

  explicit Menus(int checked) {
    top->addAction(QStringLiteral("before"));
    choices->setTitle(QStringLiteral("choices"));
    top->addMenu(choices);
    auto* group = new QActionGroup(choices);
    for (int i = 0; i < 5; ++i)
      entries.append(choices->addAction(QStringLiteral("entry %1").arg(i)));
    run->setTitle(QStringLiteral("run"));
    run->addAction(QStringLiteral("inner"));
    choices->addMenu(run);
    entries.append(run->menuAction());
    for (QAction* entry : entries) {
      entry->setCheckable(true);
      group->addAction(entry);
    }
    if (checked >= 0) entries[checked]->setChecked(true);
    QObject::connect(run, &QMenu::aboutToShow, [this] { ++runOpenings; });
    top->popup(QPoint(40, 40));
    QTest::qWait(0);
  }
  ~Menus() {
    run->hide();
    choices->hide();
    top->hide();
  }
  QAction* choicesItem() const { return top->actions().at(1); }
};

QString textOf(const QAction* action) {
  return action ? action->text() : QStringLiteral("(none)");
}

// The submenu of choices opens with its chosen entry active, however it was
// opened; an entry that opens a submenu of its own is made active without
// that submenu opening. With nothing chosen, a key opens it on its first
// entry and the pointer on none, as any menu.
TEST(ChosenEntryMenu, OpensOnTheChosenEntryByKeyAndByPointer) {
  const struct {
    int checked;  // -1: none
    const char* keyOpens;
    const char* pointerOpens;
  } cases[] = {
      {3, "entry 3", "entry 3"},
      {0, "entry 0", "entry 0"},
      {5, "run", "run"},
      {-1, "entry 0", "(none)"},
  };
  for (const auto& c : cases) {
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Return, Qt::Key_Enter, Qt::Key(0)}) {
      SCOPED_TRACE(testing::Message() << "checked " << c.checked << ", key " << key);
      Menus menus(c.checked);
      menus.top->setActiveAction(menus.top->actions().at(0));
      if (key) {
        QTest::keyClick(menus.top.get(), Qt::Key_Down);
        ASSERT_EQ(menus.top->activeAction(), menus.choicesItem());
        ASSERT_FALSE(menus.choices->isVisible());
        QTest::keyClick(menus.top.get(), key);
      } else {
        // What the pointer resting on the entry comes to.
        menus.top->setActiveAction(menus.choicesItem());
      }
      ASSERT_TRUE(menus.choices->isVisible());
      EXPECT_EQ(textOf(menus.choices->activeAction()),
                QString::fromLatin1(key ? c.keyOpens : c.pointerOpens));
      EXPECT_FALSE(menus.run->isVisible());
      EXPECT_EQ(menus.runOpenings, 0);
    }
  }
}

// The run made active opens as any entry with a submenu does, on its own
// chosen entry; Left goes back, and the keys walk on from the chosen entry.
TEST(ChosenEntryMenu, AChosenRunOpensOnRequestAndTheKeysGoOnFromTheChoice) {
  Menus menus(5);
  menus.run->actions().at(0)->setCheckable(true);
  menus.run->actions().at(0)->setChecked(true);
  menus.top->setActiveAction(menus.choicesItem());
  ASSERT_EQ(textOf(menus.choices->activeAction()), QStringLiteral("run"));
  QTest::keyClick(menus.choices, Qt::Key_Right);
  ASSERT_TRUE(menus.run->isVisible());
  EXPECT_EQ(textOf(menus.run->activeAction()), QStringLiteral("inner"));
  QTest::keyClick(menus.run, Qt::Key_Left);
  EXPECT_FALSE(menus.run->isVisible());
  EXPECT_EQ(textOf(menus.choices->activeAction()), QStringLiteral("run"));
  // The run's entry is still enabled after being held shut.
  EXPECT_TRUE(menus.run->menuAction()->isEnabled());
  EXPECT_TRUE(menus.run->isEnabled());
  QTest::keyClick(menus.choices, Qt::Key_Up);
  EXPECT_EQ(textOf(menus.choices->activeAction()), QStringLiteral("entry 4"));
}

}  // namespace
