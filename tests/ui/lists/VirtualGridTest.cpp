// The virtualised card grid: widgets only for the cells in sight, a reload
// that changes nothing does nothing, the view and the current cell stay with
// their records, measured heights replace estimates without moving the view,
// and the keyboard reaches every cell.
#include "ui/UiTestSupport.h"

#include "ui/controls/ThinScrollBar.h"
#include "ui/lists/KeyedRecords.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct Record {
  QString key;
  int height = 40;  // what the cell measures
  QString text;
  bool operator==(const Record&) const = default;
};

constexpr int kBody = 8;

// A cell as tall as its record says, with two buttons, counting its fills and paints.
class Cell : public QWidget {
 public:
  Cell() {
    auto* row = new QVBoxLayout(this);
    // A strip of the cell's own body above its buttons, for a press on the card.
    row->setContentsMargins(0, kBody, 0, 0);
    first = new QPushButton(QStringLiteral("first"), this);
    second = new QPushButton(QStringLiteral("second"), this);
    row->addWidget(first);
    row->addWidget(second);
  }
  void present(const Record& r) {
    record = r;
    ++fills;
    updateGeometry();
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return record.height; }
  QSize sizeHint() const override { return {100, record.height}; }

  Record record;
  int fills = 0;
  int paints = 0;
  bool hovered = false;
  QPushButton* first;
  QPushButton* second;
  QPointer<QMenu> menu;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
  void enterEvent(QEnterEvent*) override { hovered = true; }
  void leaveEvent(QEvent*) override { hovered = false; }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // An entry that cannot be chosen and a line before the record's own.
    menu = new QMenu(this);
    menu->addAction(QStringLiteral("unavailable"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(record.key);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
  }
};

QList<Record> records(int n, int height = 40, const QString& prefix = QStringLiteral("r")) {
  QList<Record> out;
  for (int i = 0; i < n; ++i) out.append({prefix + QString::number(i), height, QString()});
  return out;
}

// A page: 100 points of header, then the grid, in a scroll area 400 × 300,
// with a button after the grid.
class VirtualGridTest : public ::testing::Test {
 protected:
  void build(VirtualGrid::Shape shape,
             std::function<VirtualGrid::HeightClass(qsizetype)> classes = {}) {
    // The pages' own scroll area.
    area.reset(ThinScrollBar::verticalArea(nullptr));
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header = new QPushButton(QStringLiteral("header"));
    header->setFixedHeight(100);
    column->addWidget(header);
    VirtualGrid::Cells cells;
    cells.make = [] { return new Cell; };
    cells.fill = [this](QWidget* cell, qsizetype index) {
      static_cast<Cell*>(cell)->present(shown.at(index));
    };
    cells.heightClass = std::move(classes);
    cells.activate = [this](qsizetype index) { activated.append(index); };
    cells.chosen = [this](qsizetype index) { return shown.at(index).key == chosenKey; };
    grid = new VirtualGrid(shape, std::move(cells));
    column->addWidget(grid);
    after = new QPushButton(QStringLiteral("after"));
    column->addWidget(after);
    column->addStretch(1);
    area->setWidget(content);
    area->resize(400 + area->verticalScrollBar()->sizeHint().width(), 300);
    area->show();
    settle();
  }

  void set(QList<Record> list) {
    grid->setRecords(shown.replace(std::move(list)));
    settle();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Every cell widget the grid made, in use or not.
  QList<Cell*> made() const {
    QList<Cell*> out;
    for (QWidget* w : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (auto* cell = dynamic_cast<Cell*>(w)) out.append(cell);
    }
    return out;
  }
  int fills() const {
    int n = 0;
    for (Cell* c : made()) n += c->fills;
    return n;
  }
  int paints() const {
    int n = 0;
    for (Cell* c : made()) n += c->paints;
    return n;
  }
  // Where a record's cell lies in the viewport.
  int topInView(qsizetype index) const {
    return grid->mapTo(area->viewport(), grid->cellRect(index).topLeft()).y();
  }
  void scrollTo(int value) {
    area->verticalScrollBar()->setValue(value);
    settle();
  }
  void key(QWidget* to, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(to, &press);
    settle();
  }

  KeyedRecords<Record> shown{[](const Record& r) { return r.key; }};
  std::unique_ptr<QScrollArea> area;
  QPushButton* header = nullptr;
  QPushButton* after = nullptr;
  VirtualGrid* grid = nullptr;
  QList<qsizetype> activated;
  QString chosenKey;
};

VirtualGrid::Shape list(int spacing = 10) {
  VirtualGrid::Shape shape;
  shape.rowSpacing = spacing;
  return shape;
}

TEST_F(VirtualGridTest, TenThousandRecordsMakeWidgetsOnlyForTheCellsInSight) {
  build(list());
  set(records(10000));
  EXPECT_EQ(grid->height(), 10000 * 40 + 9999 * 10);
  // 300 high, 100 of it header: 4 cells in sight, one row more below.
  EXPECT_LE(made().size(), 8);
  EXPECT_EQ(grid->shownIndexes(), (QList<qsizetype>{0, 1, 2, 3, 4}));

  scrollTo(5000 * 50 + 100);  // record 5000 at the top of the view
  EXPECT_EQ(grid->shownIndexes().first(), 4999) << "one row above the view";
  EXPECT_LE(made().size(), 9) << "widgets are reused, not made anew";
  EXPECT_EQ(topInView(5000), 0);
  EXPECT_EQ(grid->cellAt(5000)->geometry(), grid->cellRect(5000));
}

// A frame painted between the turn that shows a cell and the next would
// draw the cell twice: the repaints Qt asks one turn after a show are taken
// in at once, and none reaches a cell later.
TEST_F(VirtualGridTest, TheCellsOfAFirstListAskForNoRepaintAfterTheTurnThatShowsThem) {
  struct Later : QObject {
    QWidget* grid = nullptr;
    int asked = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::UpdateLater && watched->isWidgetType() &&
          grid->isAncestorOf(static_cast<QWidget*>(watched)))
        ++asked;
      return false;
    }
  } later;
  build(list());
  later.grid = grid;
  grid->setRecords(shown.replace(records(1000)));
  ASSERT_FALSE(grid->shownCells().isEmpty());
  qApp->installEventFilter(&later);
  settle();
  qApp->removeEventFilter(&later);
  EXPECT_EQ(later.asked, 0);
}

TEST_F(VirtualGridTest, AReloadKeepsWidgetsWithTheirRecordsAndRedrawsOnlyWhatChanged) {
  build(list());
  set(records(1000));
  QWidget* second = grid->cellAt(1);
  const int fillsBefore = fills();
  const int paintsBefore = paints();
  set(records(1000));
  EXPECT_EQ(fills(), fillsBefore) << "nothing changed: nothing filled";
  EXPECT_EQ(paints(), paintsBefore) << "nothing changed: nothing painted";

  QList<Record> edited = records(1000);
  edited[1].text = QStringLiteral("new");
  set(edited);
  EXPECT_EQ(fills(), fillsBefore + 1);
  EXPECT_EQ(grid->cellAt(1), second);
  EXPECT_EQ(static_cast<Cell*>(grid->cellAt(1))->record.text, u"new"_s);

  // Two records come in front: the widget of record "r1" moves with it.
  QList<Record> grown = records(2, 40, QStringLiteral("new"));
  grown += edited;
  set(grown);
  EXPECT_EQ(grid->cellAt(3), second);
}

// A record known by what it says, changed at its place: its cell, the
// current cell and the other cells stay, and no record but the changed one
// is asked for its class.
TEST_F(VirtualGridTest, ARecordUnderANewKeyAtItsPlaceKeepsItsCellAndWalksNoOtherRecord) {
  int asked = 0;
  build(list(), [&asked](qsizetype) {
    ++asked;
    return VirtualGrid::HeightClass{0, false};
  });
  set(records(1000));
  grid->setCurrentIndex(1);
  QWidget* first = grid->cellAt(1);
  QWidget* second = grid->cellAt(2);
  const int fillsBefore = fills();
  asked = 0;

  QList<Record> edited = records(1000);
  edited[1] = {u"x"_s, 80, u"new"_s};
  set(edited);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(fills(), fillsBefore + 1);
  EXPECT_EQ(grid->count(), 1000);
  EXPECT_EQ(grid->indexOf(u"x"_s), 1);
  EXPECT_EQ(grid->indexOf(u"r1"_s), -1);
  EXPECT_EQ(grid->cellAt(1), first);
  EXPECT_EQ(static_cast<Cell*>(grid->cellAt(1))->record.key, u"x"_s);
  EXPECT_EQ(grid->cellRect(1).height(), 80) << "measured again under its new key";
  EXPECT_EQ(grid->cellAt(2), second);
  EXPECT_EQ(grid->currentIndex(), 1);

  // And back: the old key is free again.
  set(records(1000));
  EXPECT_EQ(grid->indexOf(u"r1"_s), 1);
  EXPECT_EQ(grid->cellRect(1).height(), 40);
  EXPECT_EQ(static_cast<Cell*>(grid->cellAt(1))->record.key, u"r1"_s);
}

TEST_F(VirtualGridTest, TheViewAndTheCurrentCellStayWithTheirRecordsWhenRecordsComeOrGoAbove) {
  build(list());
  set(records(1000));
  scrollTo(500 * 50 + 100 + 20);  // record 500 20 points above the top of the view
  grid->setCurrentIndex(510);
  const int top = topInView(500);

  QList<Record> grown = records(30, 40, QStringLiteral("new"));
  grown += records(1000);
  set(grown);
  EXPECT_EQ(topInView(530), top) << "the record at the top of the view stays put";
  EXPECT_EQ(grid->currentIndex(), 540);

  QList<Record> shrunk = records(1000).mid(100);
  set(shrunk);
  EXPECT_EQ(topInView(400), top);
  EXPECT_EQ(grid->currentIndex(), 410);

  // The current record goes: the cell at its place is current.
  shrunk.removeAt(410);
  set(shrunk);
  EXPECT_EQ(grid->currentIndex(), 410);
  EXPECT_EQ(grid->keys()[410], ListKey(u"r511"_s));
}

TEST_F(VirtualGridTest, MeasuredHeightsReplaceEstimatesWithoutMovingWhatIsInSight) {
  // One inexact class: its sample, record 0, gives every record an estimate
  // of 40; the odd ones measure 100.
  build(list(), [](qsizetype) { return VirtualGrid::HeightClass{0, false}; });
  QList<Record> list = records(2000);
  for (qsizetype i = 1; i < list.size(); i += 2) list[i].height = 100;
  set(list);
  EXPECT_EQ(grid->cellRect(1).height(), 100) << "measured once in sight";
  EXPECT_EQ(grid->cellRect(1001).height(), 40) << "an estimate out of sight";

  scrollTo(1000 * 50 + 100);  // by the estimates, record 1000 at the top
  const qsizetype top = grid->shownIndexes().at(1);
  const int offset = topInView(top);
  // Scrolling up measures the records above: what is in sight does not move.
  for (int step = 0; step < 5; ++step) {
    scrollTo(area->verticalScrollBar()->value() - 20);
    EXPECT_EQ(topInView(top), offset + 20 * (step + 1));
  }
  for (qsizetype index : grid->shownIndexes()) {
    EXPECT_EQ(grid->cellRect(index).height(), index % 2 ? 100 : 40) << index;
  }
}

TEST_F(VirtualGridTest, ExactClassesMeasureOneCellPerClassAndUniformRowsTakeTheTallest) {
  VirtualGrid::Shape shape;
  shape.minCellWidth = 150;
  shape.maxColumns = 2;
  shape.columnSpacing = 14;
  shape.rowSpacing = 14;
  shape.uniformRows = true;
  QList<Record> list = records(100, 60);
  list[7].height = 90;
  // The cells of a class are equally tall: the sample of class 1 is record 7.
  build(shape, [&list](qsizetype i) {
    return VirtualGrid::HeightClass{list[i].height == 90 ? 1 : 0, true};
  });
  set(list);
  EXPECT_EQ(grid->columns(), 2);
  EXPECT_EQ(grid->cellRect(0), QRect(0, 0, 193, 90));
  EXPECT_EQ(grid->cellRect(1), QRect(207, 0, 193, 90));
  EXPECT_EQ(grid->cellRect(2).top(), 104);
  EXPECT_EQ(grid->height(), 50 * 90 + 49 * 14);
}

TEST_F(VirtualGridTest, ArrowsPagesAndEndsMoveTheCurrentCellIntoSightAndReturnRunsIt) {
  build(list());
  set(records(1000));
  grid->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(grid->currentIndex(), 0);
  key(grid, Qt::Key_Down);
  key(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex(), 2);
  key(grid, Qt::Key_End);
  EXPECT_EQ(grid->currentIndex(), 999);
  ASSERT_NE(grid->cellAt(999), nullptr);
  EXPECT_GE(topInView(999), 0);
  EXPECT_LE(topInView(999) + 40, area->viewport()->height());
  key(grid, Qt::Key_PageUp);
  EXPECT_LT(grid->currentIndex(), 999);
  EXPECT_GT(grid->currentIndex(), 990);
  key(grid, Qt::Key_Home);
  EXPECT_EQ(grid->currentIndex(), 0);
  key(grid, Qt::Key_Return);
  key(grid, Qt::Key_Space);
  EXPECT_EQ(activated, (QList<qsizetype>{0, 0}));
}

// The list is one stop on its current record, from either side: Tab goes
// on into that record's buttons and then out, Shift+Tab back the same way.
// The other records are reached by the arrows, never by Tab.
TEST_F(VirtualGridTest, TabGoesThroughTheCurrentCellsButtonsThenOutOfTheList) {
  build(list());
  set(records(1000));
  header->setFocus(Qt::TabFocusReason);
  key(header, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), grid) << "the grid is one stop of the window's chain";
  key(grid, Qt::Key_Down);
  key(grid, Qt::Key_Down);
  ASSERT_EQ(grid->currentIndex(), 2);
  QStringList walked;
  for (int i = 0; i < 2; ++i) {
    key(QApplication::focusWidget(), Qt::Key_Tab);
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    walked << static_cast<Cell*>(button->parentWidget())->record.key + QLatin1Char('.') +
                  button->text();
  }
  EXPECT_EQ(walked, (QStringList{u"r2.first"_s, u"r2.second"_s}));
  key(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after) << "past a thousand records in three presses";

  key(after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), 2);
  key(grid, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<Cell*>(grid->cellAt(2))->first);
  key(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), grid) << "the record comes before its buttons";
  key(grid, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), header);
}

TEST_F(VirtualGridTest, TabOntoALongListShowsItsCurrentCellNotTheMiddleOfTheList) {
  build(list());
  set(records(1000));
  header->setFocus(Qt::TabFocusReason);
  key(header, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), grid);
  ASSERT_EQ(grid->currentIndex(), 0);
  EXPECT_GE(topInView(0), 0);
  EXPECT_LT(topInView(0), area->viewport()->height()) << "the view went elsewhere";
}

TEST_F(VirtualGridTest, TabIntoACellOutOfSightScrollsItInAndTheFocusedCellKeepsItsWidget) {
  build(list());
  set(records(1000));
  grid->setFocus(Qt::TabFocusReason);
  settle();
  key(grid, Qt::Key_End);
  scrollTo(0);
  key(grid, Qt::Key_Tab);
  QWidget* focused = QApplication::focusWidget();
  ASSERT_EQ(focused, static_cast<Cell*>(grid->cellAt(999))->first);
  EXPECT_GE(topInView(999), 0) << "scrolled into sight";
  // Scrolled away by hand, the cell with the focus keeps its widget and record.
  scrollTo(0);
  EXPECT_EQ(QApplication::focusWidget(), focused);
  EXPECT_EQ(grid->cellAt(999), focused->parentWidget());
}

// A press anywhere on a cell makes its record the current one before the
// press does its work: on the cell's body the grid takes the focus, on a
// button that takes a click's focus the button does. The right button too,
// whose press comes before the menu it opens.
TEST_F(VirtualGridTest, APressAnywhereOnACellMakesItsRecordCurrent) {
  build(list());
  set(records(20));
  const struct {
    const char* where;
    qsizetype index;
    Qt::MouseButton button;
    bool onButton;
  } cases[] = {
      {"the body of a cell", 3, Qt::LeftButton, false},
      {"a button of another cell", 1, Qt::LeftButton, true},
      {"the body with the right button", 4, Qt::RightButton, false},
      {"the body of the first cell", 0, Qt::LeftButton, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto* cell = static_cast<Cell*>(grid->cellAt(c.index));
    ASSERT_NE(cell, nullptr);
    QWidget* target = c.onButton ? static_cast<QWidget*>(cell->second) : cell;
    const QPoint at = c.onButton ? cell->second->rect().center() : QPoint(10, kBody / 2);
    QTest::mouseClick(target, c.button, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(grid->currentIndex(), c.index);
    EXPECT_EQ(QApplication::focusWidget(), c.onButton ? target : grid);
    if (cell->menu) cell->menu->close();
    settle();
  }
}

// The menu key and Shift+F10 open the current record's own menu, from the
// list and from a button of its cell, on the menu's first entry that can be
// chosen.
TEST_F(VirtualGridTest, TheMenuKeyAndShiftF10OpenTheCurrentRecordsMenu) {
  build(list());
  set(records(20));
  grid->setFocus(Qt::TabFocusReason);
  settle();
  const struct {
    const char* keys;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool fromButton;
  } cases[] = {
      {"Menu", Qt::Key_Menu, Qt::NoModifier, false},
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, false},
      {"Menu on a button", Qt::Key_Menu, Qt::NoModifier, true},
      {"Shift+F10 on a button", Qt::Key_F10, Qt::ShiftModifier, true},
  };
  qsizetype index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ++index;
    grid->setFocus(Qt::TabFocusReason);
    key(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex(), index);
    if (c.fromButton) key(grid, Qt::Key_Tab);
    key(QApplication::focusWidget(), c.key, c.modifiers);
    auto* cell = static_cast<Cell*>(grid->cellAt(index));
    ASSERT_TRUE(cell->menu && cell->menu->isVisible());
    EXPECT_EQ(cell->menu->actions().last()->text(), cell->record.key);
    EXPECT_EQ(QApplication::activePopupWidget(), cell->menu.data()) << "one menu";
    EXPECT_EQ(cell->menu->activeAction(), cell->menu->actions().last())
        << "on its first entry that can be chosen";
    cell->menu->close();
    settle();
  }
  // F10 alone is the desktop's own.
  key(grid, Qt::Key_F10);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An edit that keeps every key in its place takes the quick path; whatever
// it changes about a cell's height still shows.
TEST_F(VirtualGridTest, AnEditUnderTheSameKeysTakesItsNewHeight) {
  struct Case {
    const char* name;
    std::function<VirtualGrid::HeightClass(const Record&)> classOf;  // empty: one exact class
    qsizetype edited;
    qsizetype checked;  // a cell whose height shows the edit
  };
  const QList<Case> cases = {
      {"the sample of an exact class", {}, 0, 5},
      {"an inexact cell in sight",
       [](const Record&) {
         return VirtualGrid::HeightClass{0, false};
       },
       3, 3},
      {"a cell that changes class",
       [](const Record& r) {
         return VirtualGrid::HeightClass{r.height == 90 ? 1 : 0, true};
       },
       2, 2},
  };
  // Through an empty list, the same keys come back as new ones: nothing
  // measured or filled for them before counts.
  for (const bool throughEmpty : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(throughEmpty ? "through an empty list" : "from one list to the next");
      shown = KeyedRecords<Record>([](const Record& r) { return r.key; });
      if (c.classOf) {
        build(list(), [this, classOf = c.classOf](qsizetype i) { return classOf(shown.at(i)); });
      } else {
        build(list());
      }
      QList<Record> list = records(1000);
      set(list);
      ASSERT_EQ(grid->cellRect(c.checked).height(), 40);
      if (throughEmpty) set({});
      list[c.edited].height = 90;
      set(list);
      EXPECT_EQ(grid->cellRect(c.checked).height(), 90);
      EXPECT_EQ(grid->cellRect(c.checked + 1).top(), grid->cellRect(c.checked).bottom() + 1 + 10);
      EXPECT_EQ(static_cast<Cell*>(grid->cellAt(c.edited))->record.height, 90);
    }
  }
}

// A long list is keyed on a worker, and its height classes are worked out
// there with its keys: the grid that shows it keeps the keys as they came
// (no copy of them on the main thread), asks the page for no record's class,
// and lays each cell out by its record's class.
TEST_F(VirtualGridTest, APreparedListIsTakenAsItCameWithoutCopyingItsKeysOrAskingForClasses) {
  const auto classOf = [](const Record& r) { return VirtualGrid::HeightClass{r.height, true}; };
  int asked = 0;
  build(list(), [this, &asked, classOf](qsizetype i) {
    ++asked;
    return classOf(shown.at(i));
  });
  shown.setClassOf(classOf);
  QList<Record> next = records(1000);
  for (qsizetype i = 0; i < next.size(); i += 3) next[i].height = 70;
  KeyedRecords<Record>::Prepared prepared;
  std::thread worker([&] { prepared = std::as_const(shown).prepare(next); });
  worker.join();
  ASSERT_EQ(prepared.out.classes.size(), 1000);
  EXPECT_EQ(prepared.out.samples, (QHash<int, qsizetype>{{70, 0}, {40, 1}}));
  VirtualGrid::Records taken = shown.adopt(std::move(prepared));
  const QList<ListKey> handed = taken.keys;
  grid->setRecords(std::move(taken));
  settle();
  EXPECT_TRUE(grid->keys().isSharedWith(handed)) << "the grid copied the keys";
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(grid->cellRect(0).height(), 70);
  EXPECT_EQ(grid->cellRect(1).height(), 40);
  EXPECT_EQ(grid->cellRect(999).height(), 70);
  EXPECT_EQ(grid->height(), 334 * 70 + 666 * 40 + 999 * 10);
}

// A card whose lower row holds a part as tall as its record says, inside a
// row layout of its own (as a card's button row is).
class NestedCell : public QWidget {
 public:
  NestedCell() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    part = new QWidget;
    row->addWidget(part);
    column->addLayout(row);
  }
  void present(const Record& r) { part->setFixedHeight(r.height); }
  QWidget* part;
};

TEST_F(VirtualGridTest, AFilledCellIsMeasuredWithWhatItsInnerLayoutsHoldNow) {
  // Two exact classes measured on one hidden cell, one after the other: the
  // second must not get the first one's height.
  QList<Record> list = records(20, 20);
  list[3].height = 60;
  area = std::make_unique<QScrollArea>();
  area->setWidgetResizable(true);
  VirtualGrid::Cells cells;
  cells.make = [] { return new NestedCell; };
  cells.fill = [&list](QWidget* cell, qsizetype index) {
    static_cast<NestedCell*>(cell)->present(list.at(index));
  };
  cells.heightClass = [&list](qsizetype index) {
    return VirtualGrid::HeightClass{list.at(index).height == 60 ? 1 : 0, true};
  };
  grid = new VirtualGrid(VirtualGrid::Shape{}, std::move(cells));
  area->setWidget(grid);
  area->resize(400, 300);
  area->show();
  settle();
  grid->setRecords(shown.replace(list));
  settle();
  EXPECT_EQ(grid->cellRect(0).height(), 20);
  EXPECT_EQ(grid->cellRect(3).height(), 60);
}

// A card as the ticket list has it: a part with a layout of its own (the
// summary button) around a subject that wraps onto one or two lines.
class WrappedSubjectCell : public QWidget {
 public:
  WrappedSubjectCell() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    summary = new QWidget;
    auto* inner = new QVBoxLayout(summary);
    inner->setContentsMargins(20, 18, 20, 12);
    subject = new TextLabel(QString(), 15, QFont::DemiBold, [] { return QColor(Qt::black); });
    subject->setMode(TextLabel::Mode::wrap);
    subject->setMaximumLines(2);
    inner->addWidget(subject);
    column->addWidget(summary);
    auto* actions = new QPushButton(QStringLiteral("details"));
    column->addWidget(actions);
  }
  void present(const Record& r) { subject->setText(r.text); }
  QWidget* summary;
  TextLabel* subject;
};

// One reused cell takes a one-line subject, then a two-line one, and back:
// each time the subject gets the height it asks for at its width, and the
// cell the height its layouts add up to.
TEST_F(VirtualGridTest, AReusedCellIsMeasuredWithWhatItsNestedWidgetsHoldNow) {
  const QString oneLine = QStringLiteral("断线");
  const QString twoLines =
      QString(QStringLiteral("续费后流量没有重置，已经等了一个小时，请帮忙看一下是什么原因 "))
          .repeated(2);
  const QString shortAgain = QStringLiteral("Short");
  area = std::make_unique<QScrollArea>();
  area->setWidgetResizable(true);
  VirtualGrid::Cells cells;
  cells.make = [] { return new WrappedSubjectCell; };
  cells.fill = [this](QWidget* cell, qsizetype index) {
    static_cast<WrappedSubjectCell*>(cell)->present(shown.at(index));
  };
  cells.heightClass = [](qsizetype) { return VirtualGrid::HeightClass{0, false}; };
  grid = new VirtualGrid(list(), std::move(cells));
  area->setWidget(grid);
  area->resize(400, 600);
  area->show();
  settle();

  const auto check = [this](const QString& what) {
    auto* cell = static_cast<WrappedSubjectCell*>(grid->cellAt(0));
    ASSERT_NE(cell, nullptr) << what.toStdString();
    TextLabel* subject = cell->subject;
    EXPECT_EQ(cell->geometry(), grid->cellRect(0)) << what.toStdString();
    EXPECT_EQ(grid->cellRect(0).height(), cell->heightForWidth(cell->width()))
        << what.toStdString();
    EXPECT_EQ(subject->height(), subject->heightForWidth(subject->width())) << what.toStdString();
  };
  // A single record whose text changes: the same widget shows every version.
  const QList<QString> texts = {oneLine, twoLines, oneLine, twoLines, shortAgain};
  QWidget* first = nullptr;
  int oneLineHeight = 0;
  for (const QString& text : texts) {
    set({{QStringLiteral("t"), 0, text}});
    if (!first) first = grid->cellAt(0);
    EXPECT_EQ(grid->cellAt(0), first);
    check(text);
    if (text == oneLine) oneLineHeight = grid->cellRect(0).height();
    if (text == twoLines) EXPECT_GT(grid->cellRect(0).height(), oneLineHeight);
  }

  // Many records, one and two lines in turn: scrolling hands each widget
  // records of the other kind.
  QList<Record> many;
  for (int i = 0; i < 200; ++i)
    many.append({QStringLiteral("m") + QString::number(i), 0, i % 3 == 0 ? twoLines : oneLine});
  set(many);
  for (int value = 0; value < 6000; value += 700) {
    scrollTo(value);
    for (const qsizetype index : grid->shownIndexes()) {
      auto* cell = static_cast<WrappedSubjectCell*>(grid->cellAt(index));
      const QRect seen(grid->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
      if (!grid->cellRect(index).intersects(seen)) continue;
      EXPECT_EQ(grid->cellRect(index).height(), cell->heightForWidth(cell->width())) << index;
      EXPECT_EQ(cell->subject->height(), cell->subject->heightForWidth(cell->subject->width()))
          << index;
    }
  }
}

// A wheel scrolls the cards under a still pointer: the card it was over is
// no longer under it and drops its hover, though the pointer never moved.
TEST_F(VirtualGridTest, ACellThatScrollsAwayFromAStillPointerLosesItsHover) {
  build(list());
  set(records(1000));
  QCursor::setPos(grid->mapToGlobal(grid->cellRect(1).center()));
  settle();
  auto* cell = static_cast<Cell*>(grid->cellAt(1));
  ASSERT_TRUE(cell->hovered);
  ASSERT_TRUE(cell->underMouse());

  scrollTo(area->verticalScrollBar()->value() + 30);  // the gap and the next card come under it
  EXPECT_FALSE(cell->hovered);
  EXPECT_FALSE(cell->underMouse());

  // A small scroll that keeps a card under the pointer leaves its hover alone.
  QCursor::setPos(grid->mapToGlobal(grid->cellRect(3).center()));
  settle();
  auto* under = static_cast<Cell*>(grid->cellAt(3));
  ASSERT_TRUE(under->hovered);
  scrollTo(area->verticalScrollBar()->value() + 5);
  EXPECT_TRUE(under->hovered);
}

// A reload that moves the record of an open menu, or takes it away, closes
// the menu: it would stand over another record's card. A reload that leaves
// the record where it was keeps it.
TEST_F(VirtualGridTest, ACellsMenuClosesWhenItsRecordMovesOrGoes) {
  for (const bool keepPlace : {false, true}) {
    SCOPED_TRACE(keepPlace ? "a grid that keeps places"
                           : "a grid whose cells follow their records");
    VirtualGrid::Shape shape = list();
    shape.keepPlace = keepPlace;
    build(shape);
    QList<Record> list = records(20);
    set(list);
    const auto openMenu = [this](qsizetype index) -> QPointer<QMenu> {
      auto* cell = static_cast<Cell*>(grid->cellAt(index));
      const QPoint middle = cell->rect().center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, middle, cell->mapToGlobal(middle));
      QApplication::sendEvent(cell, &event);
      settle();
      return cell->menu;
    };

    QPointer<QMenu> menu = openMenu(2);
    ASSERT_TRUE(menu && menu->isVisible());
    list[5].text = QStringLiteral("changed");
    set(list);
    EXPECT_TRUE(menu && menu->isVisible()) << "its record stays where it was";

    std::swap(list[1], list[2]);
    set(list);
    EXPECT_FALSE(menu && menu->isVisible()) << "its record moved";

    menu = openMenu(3);
    ASSERT_TRUE(menu && menu->isVisible());
    list.removeAt(3);
    set(list);
    EXPECT_FALSE(menu && menu->isVisible()) << "its record went";
  }
}

// A card's menu, whether the menu key or the pointer opened it, and whether
// it closed with Escape or by an entry chosen, leaves the keyboard on the
// card it belongs to, where the menu key found it or the press put it: the
// list is not entered afresh, and no other control takes the focus between.
TEST_F(VirtualGridTest, ACardsMenuClosesWithTheFocusOnItsCard) {
  build(list());
  set(records(20));
  area->activateWindow();
  QApplication::setActiveWindow(area.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
  const struct {
    const char* how;
    bool byPointer;
    bool chosen;
  } cases[] = {
      {"menu key, Escape", false, false},
      {"menu key, an entry", false, true},
      {"right press, Escape", true, false},
      {"right press, an entry", true, true},
  };
  qsizetype index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    index = index % 2 + 1;
    grid->setCurrentIndex(0);
    header->setFocus(Qt::TabFocusReason);
    settle();
    auto* cell = static_cast<Cell*>(grid->cellAt(index));
    ASSERT_NE(cell, nullptr);
    QList<QWidget*> reached;
    const QMetaObject::Connection watch = QObject::connect(
        qApp, &QApplication::focusChanged, grid, [&](QWidget*, QWidget* now) { reached << now; });
    if (c.byPointer) {
      const QPoint at(10, kBody / 2);
      QTest::mousePress(cell, Qt::RightButton, Qt::NoModifier, at);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, cell->mapToGlobal(at));
      QApplication::sendEvent(cell, &event);
    } else {
      grid->setFocus(Qt::TabFocusReason);
      grid->setCurrentIndex(index);
      reached.clear();
      QTest::keyClick(grid, Qt::Key_Menu);
    }
    settle();
    QPointer<QMenu> menu = cell->menu;
    ASSERT_TRUE(menu && menu->isVisible());
    if (c.byPointer) EXPECT_EQ(menu->activeAction(), nullptr) << "the pointer chooses the entry";
    if (c.chosen) {
      menu->setActiveAction(menu->actions().last());
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    settle();
    QObject::disconnect(watch);
    EXPECT_FALSE(menu && menu->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex(), index);
    reached.removeAll(menu.data());
    reached.removeAll(nullptr);
    reached.removeAll(grid);
    EXPECT_TRUE(reached.isEmpty()) << "another control took the focus on the way";
  }
}

// A record that goes while a button of its card has the focus (an order
// cancelled from its own menu): the grid keeps the focus, on the record that
// came to its place, and Tab goes on into that record's card.
TEST_F(VirtualGridTest, ACardThatGoesFromUnderTheFocusHandsItToItsNeighbour) {
  build(list());
  QList<Record> list = records(5);
  set(list);
  grid->setFocus(Qt::TabFocusReason);
  settle();
  key(grid, Qt::Key_Down);
  key(grid, Qt::Key_Down);
  key(grid, Qt::Key_Tab);
  auto* cell = static_cast<Cell*>(grid->cellAt(2));
  ASSERT_EQ(QApplication::focusWidget(), cell->first);

  list.removeAt(2);
  set(list);
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), 2);
  key(grid, Qt::Key_Tab);
  auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(static_cast<Cell*>(button->parentWidget())->record.key, u"r3"_s);

  // The last record gone: the focus moves on as Tab would.
  set({});
  EXPECT_EQ(QApplication::focusWidget(), after);
}

// A view that walks its controls with Tab in reading order, as the main
// window's content does.
class ReadingOrder : public QWidget {
 public:
  ReadingOrder() { TabStops::walkInOrder(this); }

 protected:
  bool focusNextPrevChild(bool next) override {
    QWidget* to = TabStops::step(this, QApplication::focusWidget(), next);
    if (!to) return QWidget::focusNextPrevChild(next);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
};

// In a view that walks its controls in reading order (a page of the main
// window), Tab leaves the grid for the control under it, though a control
// above it joined the window later.
TEST_F(VirtualGridTest, TabLeavesTheGridInTheReadingOrderOfAPage) {
  ReadingOrder page;
  auto* column = new QVBoxLayout(&page);
  VirtualGrid::Cells cells;
  cells.make = [] { return new Cell; };
  cells.fill = [this](QWidget* cell, qsizetype index) {
    static_cast<Cell*>(cell)->present(shown.at(index));
  };
  grid = new VirtualGrid(list(), std::move(cells));
  column->addWidget(grid);
  // The window's chain: the grid, then the control above it, then the one below.
  auto* above = new QPushButton(QStringLiteral("above"), &page);
  auto* below = new QPushButton(QStringLiteral("below"), &page);
  column->addWidget(below);
  column->insertWidget(0, above);
  page.resize(400, 600);
  page.show();
  grid->setRecords(shown.replace(records(3)));
  settle();
  grid->setFocus(Qt::TabFocusReason);
  settle();
  for (int i = 0; i < 3; ++i) key(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), below);
  key(below, Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), grid);
  key(grid, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), above);
  grid = nullptr;
}

// --- Shapes of the node grid -------------------------------------------------------------

// A window squeezed below its least size cuts off the page it holds, which
// keeps its size: the node list, its scroll area's own widget, lies beyond
// the window's edge, in a view that does not change as the window grows back.
// The rows that come into sight are filled at once, not at some later resize.
TEST_F(VirtualGridTest, AListBeyondTheWindowsEdgeFillsItsRowsWhenTheWindowGrows) {
  for (const bool firstShownCut : {false, true}) {
    SCOPED_TRACE(firstShownCut ? "first shown cut off" : "cut off once shown");
    QWidget window;
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 400, 600);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* above = new QWidget;
    above->setFixedHeight(320);
    column->addWidget(above);
    auto* view = new QScrollArea;
    view->setWidgetResizable(true);
    column->addWidget(view, 1);
    VirtualGrid::Cells cells;
    cells.make = [] { return new Cell; };
    cells.fill = [this](QWidget* cell, qsizetype index) {
      static_cast<Cell*>(cell)->present(shown.at(index));
    };
    grid = new VirtualGrid(list(), std::move(cells));
    grid->setRecords(shown.replace(records(100)));
    view->setWidget(grid);
    window.resize(400, firstShownCut ? 300 : 600);
    window.show();
    settle();
    if (!firstShownCut) {
      ASSERT_FALSE(grid->shownIndexes().isEmpty());
      window.resize(400, 300);
      settle();
    }
    const QSize viewBefore = view->viewport()->size();
    window.resize(400, 600);
    settle();
    ASSERT_EQ(view->viewport()->size(), viewBefore) << "the view itself does not change";
    const QList<qsizetype> shownNow = grid->shownIndexes();
    ASSERT_FALSE(shownNow.isEmpty());
    EXPECT_EQ(shownNow.first(), 0);
    ASSERT_NE(grid->cellAt(0), nullptr);
    EXPECT_TRUE(grid->cellAt(0)->isVisible());
    EXPECT_EQ(grid->cellAt(0)->geometry(), grid->cellRect(0));
    shown.replace({});
  }
  grid = nullptr;
}

// Two answers of one list at the page's first showing, the stored copy and
// the live list, where a card changed its height class in between (an order
// that went from unpaid to activating): every card in sight is shown.
TEST_F(VirtualGridTest, ACellThatChangesItsHeightClassDuringTheFirstLayoutIsShown) {
  VirtualGrid::Shape shape = list(14);
  shape.minCellWidth = 150;
  shape.maxColumns = 2;
  shape.uniformRows = true;
  const auto classOf = [this](qsizetype index) {
    return VirtualGrid::HeightClass{shown.at(index).height > 100 ? 1 : 0, true};
  };
  // When the live list comes: before the page shows, as it shows, in the turn after.
  for (int when = 0; when < 3; ++when) {
    SCOPED_TRACE(when);
    area.reset(ThinScrollBar::verticalArea(nullptr));
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    VirtualGrid::Cells cells;
    cells.make = [] { return new Cell; };
    cells.fill = [this](QWidget* cell, qsizetype index) {
      static_cast<Cell*>(cell)->present(shown.at(index));
    };
    cells.heightClass = classOf;
    grid = new VirtualGrid(shape, std::move(cells));
    column->addWidget(grid);
    column->addStretch(1);
    area->setWidget(content);
    area->resize(420, 600);

    QList<Record> stored = records(3, 120);
    QList<Record> live = stored;
    stored[0].height = 150;  // unpaid: the taller class
    live[0].height = 120;
    grid->setRecords(shown.replace(stored));
    if (when == 0) grid->setRecords(shown.replace(live));
    area->show();
    if (when == 1) grid->setRecords(shown.replace(live));
    QCoreApplication::processEvents();
    if (when == 2) grid->setRecords(shown.replace(live));
    settle();
    EXPECT_EQ(grid->shownIndexes(), (QList<qsizetype>{0, 1, 2}));
    for (qsizetype i = 0; i < 3; ++i) {
      QWidget* cell = grid->cellAt(i);
      ASSERT_NE(cell, nullptr) << i;
      EXPECT_TRUE(cell->isVisible()) << i;
      EXPECT_EQ(cell->geometry(), grid->cellRect(i)) << i;
      EXPECT_EQ(static_cast<Cell*>(cell)->record, live[i]) << i;
    }
    EXPECT_EQ(grid->height(), 120 * 2 + 14);
  }
}

TEST_F(VirtualGridTest, AFixedColumnCountHoldsAtEveryWidthAndAsksForTheWidthOfItsColumns) {
  VirtualGrid::Shape shape;
  shape.columns = 2;
  shape.minCellWidth = 240;
  shape.uniformRows = true;
  build(shape);
  set(records(101, 60));
  EXPECT_EQ(grid->sizeHint().width(), 480);
  EXPECT_EQ(grid->columns(), 2) << "two columns, though narrower than their least width";
  EXPECT_EQ(grid->cellRect(0), QRect(0, 0, 200, 60));
  EXPECT_EQ(grid->cellRect(1), QRect(200, 0, 200, 60));
  EXPECT_EQ(grid->cellRect(100), QRect(0, 50 * 60, 200, 60));
  EXPECT_EQ(grid->height(), 51 * 60);
}

// The core's own order changes as a whole: the rows in sight stay where they
// are, each place with its widget, and the current cell keeps its place.
TEST_F(VirtualGridTest, AGridThatKeepsPlacesKeepsItsViewCurrentCellAndWidgetsAcrossANewOrder) {
  VirtualGrid::Shape shape = list();
  shape.keepPlace = true;
  build(shape);
  QList<Record> list = records(1000);
  set(list);
  scrollTo(500 * 50 + 100 + 20);
  // Row by row, as a wheel scrolls: the widgets that leave at the top come
  // back at the bottom, out of their first order.
  for (int step = 0; step < 3; ++step) scrollTo(area->verticalScrollBar()->value() + 50);
  grid->setCurrentIndex(510);
  const int value = area->verticalScrollBar()->value();
  const QList<qsizetype> indexes = grid->shownIndexes();
  const QList<QWidget*> widgets = grid->shownCells();

  std::reverse(list.begin(), list.end());
  set(list);
  EXPECT_EQ(area->verticalScrollBar()->value(), value) << "the view stays";
  EXPECT_EQ(grid->currentIndex(), 510) << "the current cell stays at its place";
  EXPECT_EQ(grid->shownIndexes(), indexes);
  EXPECT_EQ(grid->shownCells(), widgets) << "each place keeps its widget";
  EXPECT_EQ(static_cast<Cell*>(grid->cellAt(510))->record.key, u"r489"_s);

  QList<Record> grown = records(30, 40, QStringLiteral("new"));
  grown += list;
  set(grown);
  EXPECT_EQ(area->verticalScrollBar()->value(), value) << "records above move nothing";
  EXPECT_EQ(grid->currentIndex(), 510);
}

TEST_F(VirtualGridTest, TheKeyboardStartsOnTheChosenCellInSightElseOnTheFirstCellInSight) {
  build(list());
  chosenKey = u"r3"_s;
  set(records(1000));
  header->setFocus(Qt::TabFocusReason);
  key(header, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), 3);

  // The chosen one far below: the first cell in sight.
  header->setFocus(Qt::TabFocusReason);
  grid->setCurrentIndex(-1);
  chosenKey = u"r900"_s;
  scrollTo(100 * 50 + 100);
  grid->setFocus(Qt::TabFocusReason);
  settle();
  EXPECT_EQ(grid->currentIndex(), 100);
  EXPECT_EQ(grid->cellAt(900), nullptr) << "the view stays";
}

// --- Records by key -----------------------------------------------------------------------

TEST(KeyedRecords, TheGivenListStaysSharedWithThePagesCopy) {
  // A page keeps its answer and hands the same list over; reading it must
  // not copy thousands of records.
  KeyedRecords<Record> keyed([](const Record& r) { return r.key; });
  const QList<Record> first = records(100);
  keyed.replace(first);
  EXPECT_TRUE(keyed.records().isSharedWith(first));
  QList<Record> second = records(100);
  second[4].text = u"edited"_s;
  const VirtualGrid::Records out = keyed.replace(second);
  EXPECT_TRUE(keyed.records().isSharedWith(second));
  EXPECT_EQ(out.changed, QSet<ListKey>{u"r4"_s});
}

TEST(KeyedRecords, ChangesAreTheNewAndEditedRecordsAndRepeatedKeysStayApart) {
  KeyedRecords<Record> keyed([](const Record& r) { return r.key; });
  VirtualGrid::Records first = keyed.replace({{u"a"_s}, {u"b"_s}, {u"a"_s}, {u"a"_s}});
  EXPECT_EQ(first.keys.size(), 4);
  EXPECT_EQ(QSet<ListKey>(first.keys.cbegin(), first.keys.cend()).size(), 4);
  // After an empty list every key is new: no set of them is made.
  EXPECT_TRUE(first.changed.isEmpty());

  VirtualGrid::Records second = keyed.replace({{u"b"_s}, {u"a"_s, 40, u"edited"_s}, {u"c"_s}});
  EXPECT_EQ(second.keys, (QList<ListKey>{u"b"_s, u"a"_s, u"c"_s}));
  EXPECT_EQ(second.changed, (QSet<ListKey>{u"a"_s, u"c"_s}));
  EXPECT_EQ(keyed.indexOf(u"c"_s), 2);
  EXPECT_FALSE(keyed.indexOf(u"d"_s));
}

// A reload compares the records first: only a changed record's key is made
// again, also when it comes under a new key at its place.
TEST(KeyedRecords, AReloadMakesKeysOnlyForTheRecordsThatChanged) {
  int made = 0;
  KeyedRecords<Record> keyed([&made](const Record& r) {
    ++made;
    return ListKey(r.key);
  });
  keyed.replace(records(1000));
  ASSERT_EQ(made, 1000);
  made = 0;
  EXPECT_TRUE(keyed.replace(records(1000)).changed.isEmpty()) << "an equal list, not the same one";
  EXPECT_EQ(made, 0);

  QList<Record> edited = records(1000);
  edited[7].text = u"edited"_s;
  EXPECT_EQ(keyed.replace(edited).changed, QSet<ListKey>{u"r7"_s});
  EXPECT_EQ(made, 1);

  edited[9].key = u"renamed"_s;
  made = 0;
  const VirtualGrid::Records renamed = keyed.replace(edited);
  EXPECT_EQ(renamed.keys.at(9), ListKey(u"renamed"_s));
  EXPECT_EQ(renamed.changed, QSet<ListKey>{u"renamed"_s});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(keyed.indexOf(u"renamed"_s), 9);
  EXPECT_FALSE(keyed.indexOf(u"r9"_s));
}

// A record known by what it says changes its key when it changes: the new
// key takes its place's, unless another record holds it already; then the
// keys are made anew and the two stay apart.
TEST(KeyedRecords, ANewKeyAtItsPlaceStandsAloneOrTheKeysAreMadeAnew) {
  KeyedRecords<Record> keyed([](const Record& r) { return r.key; });
  keyed.replace(records(4));
  QList<Record> edited = records(4);
  edited[0].key = u"x"_s;
  const VirtualGrid::Records renamed = keyed.replace(edited);
  EXPECT_TRUE(renamed.samePlaces);
  EXPECT_EQ(renamed.keys, (QList<ListKey>{u"x"_s, u"r1"_s, u"r2"_s, u"r3"_s}));
  EXPECT_EQ(renamed.index.value(u"x"_s, -1), 0);
  EXPECT_FALSE(renamed.index.contains(u"r0"_s));

  edited[0].key = u"r2"_s;  // taken by the record at place 2
  const VirtualGrid::Records taken = keyed.replace(edited);
  EXPECT_EQ(QSet<ListKey>(taken.keys.cbegin(), taken.keys.cend()).size(), 4);
  for (qsizetype i = 0; i < taken.keys.size(); ++i)
    EXPECT_EQ(taken.index.value(taken.keys[i], -1), i) << i;
  EXPECT_EQ(keyed.indexOf(u"r2"_s), 0) << "the first of a repeated key goes under the key itself";
}

// Records with a numeric id are keyed by the number itself; repeats of a
// number stay apart, and keep their keys across a reload.
TEST(KeyedRecords, NumberKeysAreTheIdsAndRepeatedNumbersStayApart) {
  struct Numbered {
    qint64 id = 0;
    QString text;
    bool operator==(const Numbered&) const = default;
  };
  KeyedRecords<Numbered> keyed([](const Numbered& r) { return r.id; });
  const VirtualGrid::Records first = keyed.replace({{7}, {8}, {7}, {1}, {7}});
  EXPECT_EQ(first.keys.mid(0, 2), (QList<ListKey>{7, 8}));
  EXPECT_EQ(QSet<ListKey>(first.keys.cbegin(), first.keys.cend()).size(), 5);
  EXPECT_EQ(keyed.indexOf(8), 1);
  EXPECT_NE(ListKey(8), ListKey(u"8"_s)) << "a number is not its text";

  const VirtualGrid::Records second = keyed.replace({{7}, {8, u"edited"_s}, {7}, {1}, {7}});
  EXPECT_EQ(second.keys, first.keys);
  EXPECT_EQ(second.changed, QSet<ListKey>{8});
}

}  // namespace

// A grid that goes while a cell's button has the focus: the focus leaves
// that button as the grid's children are freed, after the grid itself has
// ended, and the grid must not follow that focus change any more.
TEST_F(VirtualGridTest, AGridThatGoesWithTheFocusInACellFollowsNoFocusChange) {
  build(list());
  set(records(5));
  area->activateWindow();
  QApplication::setActiveWindow(area.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
  auto* cell = static_cast<Cell*>(grid->cellAt(1));
  ASSERT_NE(cell, nullptr);
  cell->first->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), cell->first);
  // The undefined behaviour sanitizer of the test build stops the run on a
  // call into the ended grid.
  delete grid;
  grid = nullptr;
  EXPECT_FALSE(area->isAncestorOf(QApplication::focusWidget()));
}
