// A menu opened for a record of a list, as a screen reader finds it: a child
// of that record (not of the application, as Qt makes every pop-up), whose
// entries read as Qt's own menu entries; any other menu keeps Qt's interface.
#include "ui/UiTestSupport.h"

#include "ui/access/Accessibility.h"
#include "ui/access/RecordList.h"
#include "ui/access/RecordMenu.h"
#include "ui/lists/VirtualGridOf.h"

#include <gtest/gtest.h>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

struct Item {
  int id = 0;
  bool operator==(const Item&) const = default;
};

// A card with a button and a frame around it, 40 high.
class Card : public QWidget {
 public:
  Card() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    inner = new QWidget(this);
    column->addWidget(inner);
    button = new QPushButton(QStringLiteral("open"), inner);
  }
  QSize sizeHint() const override { return {100, 40}; }
  QWidget* inner;
  QPushButton* button;
};

// A menu as the pages make one: an entry with a mnemonic, a line, an entry
// that cannot be chosen now, and one that is checked.
QMenu* menuOn(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->addAction(QStringLiteral("&Open && go"));
  menu->addSeparator();
  menu->addAction(QStringLiteral("Delete"))->setEnabled(false);
  QAction* pinned = menu->addAction(QStringLiteral("Pin"));
  pinned->setCheckable(true);
  pinned->setChecked(true);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  return menu;
}

class RecordMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Accessibility::install();
    area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    VirtualGridOf<Card, Item>::Cells cells;
    cells.make = [] { return new Card; };
    cells.fill = [](Card&, const Item&, qsizetype) {};
    cells.spoken = [](const Item& item, qsizetype) {
      VirtualGrid::Spoken spoken;
      spoken.name = QStringLiteral("order ") + QString::number(item.id);
      return spoken;
    };
    grid = new VirtualGridOf<Card, Item>(
        VirtualGrid::Shape{}, [](const Item& item) { return qint64(item.id); }, std::move(cells));
    QList<Item> items;
    for (int i = 0; i < 1000; ++i) items.append({i});
    grid->setList(items);
    area->setWidget(grid);
    area->resize(300, 400);
    area->show();
    settle();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    settle();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(grid); }
  static QAccessibleInterface* readerOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
  }

  std::unique_ptr<QScrollArea> area;
  VirtualGridOf<Card, Item>* grid = nullptr;
};

// Opened from anywhere inside a card, the menu is a child of the card's
// record, after the card's own controls, for as long as it is open; the
// record is a child of the list: the way back from the menu is one step.
TEST_F(RecordMenuTest, ACardsMenuIsAChildOfItsRecordWhileItIsOpen) {
  const struct {
    const char* where;
    qsizetype index;
    QWidget* (*parentIn)(Card*);
  } cases[] = {
      {"on the card", 3, [](Card* card) -> QWidget* { return card; }},
      {"on a widget inside the card", 4, [](Card* card) -> QWidget* { return card->inner; }},
      {"on a button of the card", 5, [](Card* card) -> QWidget* { return card->button; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Card* card = grid->cellAt(c.index);
    ASSERT_NE(card, nullptr);
    QAccessibleInterface* record = list()->child(int(c.index));
    ASSERT_NE(record, nullptr);
    const int controls = record->childCount();

    QPointer<QMenu> menu = menuOn(c.parentIn(card));
    menu->popup(card->mapToGlobal(QPoint(10, 10)));
    settle();
    QAccessibleInterface* reader = readerOf(menu);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::PopupMenu);
    EXPECT_EQ(reader->parent(), record);
    EXPECT_EQ(reader->parent()->parent(), list());
    EXPECT_EQ(record->childCount(), controls + 1);
    EXPECT_EQ(record->child(controls), reader);
    EXPECT_EQ(record->indexOfChild(reader), controls) << "a reader finds it among the record's";

    menu->close();
    settle();
    EXPECT_EQ(record->childCount(), controls) << "a closed menu is no child of the record";
  }
}

// The entries read as Qt reads its own: named without the mnemonic marks,
// a line as a separator, what cannot be chosen disabled, a checked entry
// checked, the active entry focused, and each a child of the menu that can
// be pressed.
TEST_F(RecordMenuTest, ARecordsMenuEntriesReadAsMenuItems) {
  Card* card = grid->cellAt(2);
  ASSERT_NE(card, nullptr);
  QPointer<QMenu> menu = menuOn(card);
  QSignalSpy chosen(menu->actions().first(), &QAction::triggered);
  menu->popup(card->mapToGlobal(QPoint(10, 10)));
  menu->setActiveAction(menu->actions().first());
  settle();
  QAccessibleInterface* reader = readerOf(menu);
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->childCount(), 4);

  const struct {
    QString name;
    QAccessible::Role role;
    bool disabled;
    bool checked;
    bool focused;
  } entries[] = {
      {QStringLiteral("Open & go"), QAccessible::MenuItem, false, false, true},
      {QString(), QAccessible::Separator, true, false, false},
      {QStringLiteral("Delete"), QAccessible::MenuItem, true, false, false},
      {QStringLiteral("Pin"), QAccessible::MenuItem, false, true, false},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QAccessibleInterface* entry = reader->child(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), entries[i].name);
    EXPECT_EQ(entry->role(), entries[i].role);
    EXPECT_EQ(bool(entry->state().disabled), entries[i].disabled);
    EXPECT_EQ(bool(entry->state().checked), entries[i].checked);
    EXPECT_EQ(bool(entry->state().focused), entries[i].focused);
    EXPECT_EQ(entry->parent(), reader);
    EXPECT_EQ(reader->indexOfChild(entry), i);
    EXPECT_EQ(reader->child(i), entry) << "made once, then kept";
    EXPECT_EQ(entry->rect(),
              menu->actionGeometry(menu->actions()[i]).translated(menu->mapToGlobal(QPoint())));
  }
  const QRect first = reader->child(0)->rect();
  EXPECT_EQ(reader->childAt(first.center().x(), first.center().y()), reader->child(0));

  QAccessibleActionInterface* press = reader->child(0)->actionInterface();
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(chosen.count(), 1);
}

// A menu on the list itself (a painted list has no widget per record) is for
// the list's current record, the one it was opened for, also once the
// keyboard has moved on; the record gone, the list holds it until it closes.
TEST_F(RecordMenuTest, AMenuOnTheListItselfBelongsToTheRecordItWasOpenedFor) {
  grid->setCurrentIndex(6);
  QPointer<QMenu> menu = menuOn(grid);
  menu->popup(grid->mapToGlobal(QPoint(10, 10)));
  settle();
  QAccessibleInterface* reader = readerOf(menu);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->parent(), list()->child(6));
  grid->setCurrentIndex(7);
  EXPECT_EQ(reader->parent(), list()->child(6));

  // Record 6 goes: record 7 comes to its place, the menu stays with none.
  QList<Item> items;
  for (int i = 0; i < 1000; ++i)
    if (i != 6) items.append({i});
  grid->setList(items);
  settle();
  EXPECT_EQ(reader->parent(), list());
}

// Any other menu (a settings row's, the tray's) is Qt's own, a child of the
// application.
TEST_F(RecordMenuTest, AMenuForNoRecordKeepsQtsOwnInterface) {
  QWidget elsewhere;
  const struct {
    const char* what;
    QWidget* parent;
  } cases[] = {
      {"on a widget outside any list", &elsewhere},
      {"on no widget", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<QMenu> menu(menuOn(c.parent));
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    QAccessibleInterface* reader = readerOf(menu.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(dynamic_cast<RecordMenu*>(reader), nullptr);
    EXPECT_EQ(reader->role(), QAccessible::PopupMenu);
    EXPECT_EQ(reader->parent(), readerOf(qApp));
  }
}

}  // namespace
