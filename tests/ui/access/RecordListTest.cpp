// A list of recycled cells read as a screen reader reads it: a list of every
// record, each a child of its own with the name and states its page gives,
// focus events as the keyboard moves, and a model change on reload.
#include "ui/UiTestSupport.h"
#include "ui/access/AccessEvents.h"

#include "ui/access/Accessibility.h"
#include "ui/access/RecordList.h"
#include "ui/lists/KeyedRecords.h"
#include "ui/lists/VirtualGridOf.h"

#include <gtest/gtest.h>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

struct Item {
  int id = 0;
  QString title;
  bool operator==(const Item&) const = default;
};

// A card with a button, 40 high.
class Card : public QWidget {
 public:
  Card() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(QStringLiteral("open"), this);
    column->addWidget(button);
  }
  QSize sizeHint() const override { return {100, 40}; }
  QPushButton* button;
};

QList<Item> items(int n, const QString& prefix = QStringLiteral("item ")) {
  QList<Item> out;
  for (int i = 0; i < n; ++i) out.append({i, prefix + QString::number(i)});
  return out;
}

class RecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Accessibility::install();
    area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    VirtualGridOf<Card, Item>::Cells cells;
    cells.make = [] { return new Card; };
    cells.fill = [](Card&, const Item&, qsizetype) {};
    cells.activate = [this](const Item& item, qsizetype) { activated.append(item.id); };
    cells.chosen = [this](const Item& item, qsizetype) { return item.id == chosen; };
    cells.spoken = [this](const Item& item, qsizetype) {
      ++asked;
      VirtualGrid::Spoken spoken;
      spoken.name = item.title + QStringLiteral(", ¥15.00");
      spoken.description = QStringLiteral("no. ") + QString::number(item.id);
      return spoken;
    };
    grid = new VirtualGridOf<Card, Item>(
        VirtualGrid::Shape{}, [](const Item& item) { return qint64(item.id); }, std::move(cells));
    area->setWidget(grid);
    area->resize(300, 200);
    area->show();
    settle();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void key(int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    settle();
  }
  QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(grid); }
  // Until the keyboard has rested: the reader hears where it rests.
  static void rest() { ASSERT_TRUE(AccessEvents::rest()); }

  std::unique_ptr<QScrollArea> area;
  VirtualGridOf<Card, Item>* grid = nullptr;
  QList<int> activated;
  int chosen = -1;
  int asked = 0;
};

TEST_F(RecordListTest, AThousandRecordsReadAsAListOfAThousandRows) {
  grid->setList(items(1000));
  settle();
  EXPECT_LT(grid->shownIndexes().size(), 20) << "only the cells in sight are widgets";
  QAccessibleInterface* iface = list();
  ASSERT_TRUE(iface);
  EXPECT_EQ(iface->role(), QAccessible::List);
  EXPECT_EQ(iface->childCount(), 1000);
  ASSERT_TRUE(iface->tableInterface());
  EXPECT_EQ(iface->tableInterface()->rowCount(), 1000);
  EXPECT_EQ(asked, 0) << "nothing is said of a record nobody asked for";

  QAccessibleInterface* last = iface->child(999);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->role(), QAccessible::ListItem);
  EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("item 999, ¥15.00"));
  EXPECT_EQ(last->text(QAccessible::Description), QStringLiteral("no. 999"));
  EXPECT_EQ(last->parent(), iface);
  EXPECT_EQ(iface->indexOfChild(last), 999);
  EXPECT_EQ(iface->child(999), last) << "made once, then kept";
  EXPECT_TRUE(last->state().offscreen);
  EXPECT_FALSE(iface->child(0)->state().offscreen);
  EXPECT_EQ(iface->child(1000), nullptr);
}

TEST_F(RecordListTest, ARecordInSightHoldsItsCardsControls) {
  grid->setList(items(3));
  settle();
  QAccessibleInterface* first = list()->child(0);
  ASSERT_EQ(first->childCount(), 1);
  EXPECT_EQ(first->child(0)->object(), grid->cellAt(0)->button);
  // A control asks its way up to the record's place in the list.
  EXPECT_EQ(list()->indexOfChild(QAccessible::queryAccessibleInterface(grid->cellAt(2))), 2);
}

TEST_F(RecordListTest, ARecordSaysItsStatesAndActsAsTheKeyboardWould) {
  chosen = 2;
  grid->setList(items(10));
  settle();
  QAccessibleInterface* two = list()->child(2);
  QAccessibleInterface* three = list()->child(3);
  EXPECT_TRUE(two->state().checkable);
  EXPECT_TRUE(two->state().checked);
  EXPECT_TRUE(two->state().selected);
  EXPECT_FALSE(three->state().checked);
  EXPECT_FALSE(three->state().selected);
  EXPECT_EQ(list()->tableInterface()->selectedRows(), QList<int>{2});

  QAccessibleActionInterface* act = three->actionInterface();
  ASSERT_TRUE(act);
  EXPECT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
  act->doAction(QAccessibleActionInterface::setFocusAction());
  settle();
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->currentIndex(), 3);
  EXPECT_TRUE(three->state().focused);
  EXPECT_FALSE(two->state().focused);
  EXPECT_EQ(list()->focusChild(), three);
  act->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(activated, QList<int>{3});
}

TEST_F(RecordListTest, MovingTheCurrentCellSendsAFocusEventForItsRecord) {
  grid->setList(items(100));
  settle();
  AccessEvents events;
  // Entering the grid: its record is heard once, after the grid itself.
  grid->setFocus(Qt::TabFocusReason);
  rest();
  QList<AccessEvents::Event> entered;
  for (const AccessEvents::Event& event : events.of(QAccessible::Focus)) {
    if (event.child >= 0) entered.append(event);
  }
  ASSERT_EQ(entered.size(), 1);
  EXPECT_EQ(entered[0].child, 0);
  events.clear();
  key(Qt::Key_Down);
  rest();
  key(Qt::Key_End);
  rest();
  const QList<AccessEvents::Event> focus = events.of(QAccessible::Focus);
  ASSERT_EQ(focus.size(), 2);
  EXPECT_EQ(focus[0].child, 1);
  EXPECT_EQ(focus[0].name, QStringLiteral("item 1, ¥15.00"));
  EXPECT_EQ(focus[1].child, 99);

  // A key held down: the reader hears of the first step at once, and then
  // of the record the keyboard rests on, not of each one on the way.
  events.clear();
  for (int i = 0; i < 30; ++i) key(Qt::Key_Up);
  ASSERT_EQ(events.of(QAccessible::Focus).size(), 1);
  EXPECT_EQ(events.of(QAccessible::Focus)[0].child, 98);
  rest();
  const QList<AccessEvents::Event> rested = events.of(QAccessible::Focus);
  ASSERT_EQ(rested.size(), 2);
  EXPECT_EQ(rested[1].child, 69);

  // A run that comes back to the record told at its start is not told again.
  events.clear();
  key(Qt::Key_Up);
  key(Qt::Key_Down);
  key(Qt::Key_Up);
  rest();
  const QList<AccessEvents::Event> back = events.of(QAccessible::Focus);
  ASSERT_EQ(back.size(), 1);
  EXPECT_EQ(back[0].child, 68);
}

// A click on a card's body makes its record current, and the reader hears
// that record, once: not the record the keyboard was on before, and not
// again as the list's own focus event comes.
TEST_F(RecordListTest, AClickOnACardTellsTheReaderItsRecordOnce) {
  grid->setList(items(100));
  settle();
  QApplication::setActiveWindow(area.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
  AccessEvents events;
  const auto recordFocus = [&events] {
    QList<int> records;
    for (const AccessEvents::Event& event : events.of(QAccessible::Focus)) {
      if (event.child >= 0) records.append(event.child);
    }
    return records;
  };
  for (const int card : {3, 1}) {
    SCOPED_TRACE(card);
    events.clear();
    QTest::mouseClick(grid->cellAt(card), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    rest();
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex(), card);
    EXPECT_EQ(recordFocus(), QList<int>{card});
  }
}

// A reload tells the reader the records changed; the records it holds that
// are still there stay the objects it knows, the others are let go.
TEST_F(RecordListTest, AReloadSendsAModelResetAndKeepsTheRecordsThatStay) {
  grid->setList(items(100));
  settle();
  AccessEvents events;
  QAccessibleInterface* kept = list()->child(5);
  const QAccessible::Id gone = QAccessible::uniqueId(list()->child(70));
  grid->setList(items(50, QStringLiteral("other ")));
  settle();
  const QList<AccessEvents::Event> resets = events.of(QAccessible::TableModelChanged);
  ASSERT_EQ(resets.size(), 1);
  EXPECT_EQ(resets[0].modelChange, QAccessibleTableModelChangeEvent::ModelReset);
  EXPECT_EQ(QAccessible::accessibleInterface(gone), nullptr) << "the record that went is let go";
  EXPECT_EQ(list()->childCount(), 50);
  EXPECT_EQ(list()->child(5), kept);
  EXPECT_EQ(kept->text(QAccessible::Name), QStringLiteral("other 5, ¥15.00"));

  // The same records with one changed: no reset, the changed one is renamed.
  events.clear();
  QList<Item> edited = items(50, QStringLiteral("other "));
  edited[5].title = QStringLiteral("renamed");
  grid->setList(edited);
  settle();
  EXPECT_TRUE(events.of(QAccessible::TableModelChanged).isEmpty());
  const QList<AccessEvents::Event> renamed = events.of(QAccessible::NameChanged);
  ASSERT_EQ(renamed.size(), 1);
  EXPECT_EQ(renamed[0].name, QStringLiteral("renamed, ¥15.00"));
}

TEST_F(RecordListTest, AHugeRecordTextReachesTheReaderBounded) {
  QList<Item> huge = items(1);
  huge[0].title = QString(1 << 20, QLatin1Char('x'));
  grid->setList(huge);
  settle();
  const QString name = list()->child(0)->text(QAccessible::Name);
  EXPECT_LE(name.size(), 1001);
  EXPECT_TRUE(name.endsWith(QChar(0x2026)));
}

// Records that come before the current one move it; the reader, which was
// told of it, hears nothing new: the record it holds is the same and knows
// its new row.
TEST_F(RecordListTest, RecordsBeforeTheCurrentOneSendNoFocusForIt) {
  grid->setList(items(100));
  settle();
  grid->setFocus();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  rest();
  ASSERT_EQ(grid->currentIndex(), 2);
  QAccessibleInterface* current = list()->child(2);
  AccessEvents events;
  QList<Item> more = items(100);
  for (int i = 0; i < 5; ++i) more.prepend({1000 + i, QStringLiteral("new ") + QString::number(i)});
  grid->setList(more);
  settle();
  EXPECT_EQ(grid->currentIndex(), 7);
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(list()->child(7), current);
  EXPECT_EQ(current->tableCellInterface()->rowIndex(), 7);
  key(Qt::Key_Down);
  rest();
  ASSERT_EQ(events.of(QAccessible::Focus).size(), 1);
  EXPECT_EQ(events.of(QAccessible::Focus)[0].child, 8);
}

}  // namespace
