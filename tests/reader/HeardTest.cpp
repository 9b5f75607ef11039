// What a screen reader receives from the program, through Qt's own path to
// its bridge: Qt's events (a line edit's typing, widgets shown, an item view's
// rows, scroll bars) as much as the program's, after the program's gate.

#include "ReaderSession.h"

#include "account/AuthView.h"
#include "account/ChangePasswordDialog.h"
#include "base/L.h"
#include "network/ConnListView.h"
#include "shell/AboutDialog.h"
#include "shell/DialogHost.h"
#include "shop/OrdersPage.h"
#include "ui/access/RecordList.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/lists/VirtualGrid.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QStringListModel>

#include <iostream>

namespace {

QCoro::Task<> nothing() {
  co_return;
}

// Typed into every password field: no letter of it may reach a reader.
const QString kSecret = QStringLiteral("Zq9Xj4");

// Whether any text a reader received holds a character of the secret.
QStringList leaks() {
  QStringList found;
  for (const Heard& h : Ear::heard()) {
    for (const QString& text : h.texts + QStringList{h.name}) {
      for (const QChar c : kSecret) {
        if (text.contains(c)) {
          found << QStringLiteral("event %1 carries \"%2\"").arg(int(h.type), 0, 16).arg(text);
          break;
        }
      }
    }
  }
  return found;
}

// The texts of the notifications shown to a reader, in order.
QStringList notificationsShown() {
  QStringList said;
  for (const Heard& h : Ear::of(QAccessible::ObjectShow))
    if (h.role == QAccessible::Notification) said << h.name;
  return said;
}

class HeardTest : public ReaderSession {
 protected:
  // The program on a core with `count` orders, their list shown and focused;
  // none when the list is not there.
  VirtualGrid* focusedOrders(int count) {
    SampleOptions options;
    options.orders = count;
    start(options);
    model().push(OrdersPage::factory(model()));
    pass();
    pass();
    VirtualGrid* grid = nullptr;
    for (VirtualGrid* g : root()->findChildren<VirtualGrid*>())
      if (g->isVisible() && g->count() >= count) grid = g;
    if (!grid) return nullptr;
    grid->setFocus(Qt::TabFocusReason);
    pass();
    return grid;
  }

  // Types the secret into the field as a user does, selects it, deletes it,
  // and has it set again as the program does when it refills a form.
  void typeInto(QLineEdit* field) {
    field->setFocus(Qt::TabFocusReason);
    pass();
    QTest::keyClicks(field, kSecret);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    field->setText(kSecret);
    field->setText(kSecret + kSecret);
    field->clear();
    field->setText(kSecret);
    pass();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->textInterface(), nullptr);
    const QString read =
        reader->textInterface()->text(0, reader->textInterface()->characterCount());
    EXPECT_EQ(read.size(), kSecret.size())
        << "the text interface gives one mask character a typed one";
    for (const QChar c : kSecret) EXPECT_FALSE(read.contains(c)) << read.toStdString();
    EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty()) << "the field is named by its label";
  }
};

TEST_F(HeardTest, NoEventOrTextOfAPasswordFieldCarriesATypedCharacter) {
  SampleOptions options;
  options.signedIn = false;
  start(options);
  auto* auth = root()->findChild<AuthView*>();
  ASSERT_NE(auth, nullptr);
  typeInto(auth->parts().password->lineEdit());
  const int typedAtSignIn = int(Ear::of(QAccessible::TextInserted).size());
  EXPECT_GT(typedAtSignIn, 0) << "the typing reached the reader, masked";

  auth->parts().toRegister->click();
  pass();
  typeInto(auth->parts().regPassword->lineEdit());
  typeInto(auth->parts().regPassword2->lineEdit());
  const QStringList found = leaks();
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HeardTest, NoEventOfTheChangePasswordDialogCarriesATypedCharacter) {
  start({});
  ChangePasswordDialog::open(model());
  pass();
  auto* dialog = qobject_cast<ChangePasswordDialog*>(root()->dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  for (FieldBox* field :
       {static_cast<FieldBox*>(dialog->parts().old), static_cast<FieldBox*>(dialog->parts().pw),
        static_cast<FieldBox*>(dialog->parts().again)})
    typeInto(field->lineEdit());
  EXPECT_FALSE(Ear::of(QAccessible::TextInserted).isEmpty());
  const QStringList found = leaks();
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// A message the user's action or a new state brought goes out once, as a
// notification, with its text in the interface's language.
TEST_F(HeardTest, OutcomesGoOutOnceAsNotificationsInTheInterfacesLanguage) {
  SampleOptions options;
  options.signedIn = false;
  start(options, QStringLiteral("en"));
  auto* auth = root()->findChild<AuthView*>();
  ASSERT_NE(auth, nullptr);
  auth->parts().email->lineEdit()->setText(QStringLiteral("demo@example.com"));
  auth->parts().password->lineEdit()->setText(QStringLiteral("not-the-password"));
  pass();
  Ear::clear();
  auth->parts().login->click();
  pass();
  pass();

  EXPECT_EQ(notificationsShown(), QStringList{QStringLiteral("Wrong email or password")});

  // Signed in, a toast.
  Ear::clear();
  auth->parts().password->lineEdit()->setText(QStringLiteral("demo1234"));
  auth->parts().login->click();
  pass();
  pass();
  ASSERT_EQ(model().phase().kind, AppModel::Phase::main);
  Ear::clear();
  model().show(L::translate("已复制"));
  pass();
  EXPECT_EQ(notificationsShown(), QStringList{L::translate("已复制")});

  // The state the tunnel reached, by the keyboard's shortcut, from any page.
  model().navigate(Page::store);
  pass();
  Ear::clear();
  QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier);
  for (int i = 0; i < 5 && !model().connected(); ++i) pass(1000);
  ASSERT_TRUE(model().connected());
  pass();
  EXPECT_EQ(notificationsShown(), QStringList{QStringLiteral("Connected")});
  Ear::clear();
  QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier);
  for (int i = 0; i < 5 && model().connected(); ++i) pass(1000);
  pass();
  EXPECT_EQ(notificationsShown(), QStringList{QStringLiteral("Not connected")});
}

// A registration error shows in the form's failure line and as a toast; a
// reader hears it once, from the line, each time a new one shows.
TEST_F(HeardTest, EachRegistrationErrorIsHeardOnce) {
  SampleOptions options;
  options.signedIn = false;
  start(options, QStringLiteral("en"));
  auto* auth = root()->findChild<AuthView*>();
  ASSERT_NE(auth, nullptr);
  auth->parts().toRegister->click();
  pass();
  auth->parts().regName->lineEdit()->setText(QStringLiteral("bob"));
  auth->parts().regPassword->lineEdit()->setText(QStringLiteral("1234"));
  pass();
  const struct {
    const char* password2;
    QString error;
  } errors[] = {{"1234", QStringLiteral("Password must be at least 8 characters")},
                {"12345679", QStringLiteral("The passwords don't match")}};
  for (const auto& e : errors) {
    if (e.error.startsWith(u'T'))
      auth->parts().regPassword->lineEdit()->setText(QStringLiteral("12345678"));
    auth->parts().regPassword2->lineEdit()->setText(QString::fromLatin1(e.password2));
    pass();
    Ear::clear();
    auth->parts().registerButton->click();
    pass();
    pass();
    ASSERT_EQ(model().toast(), e.error) << "the toast shows";
    EXPECT_EQ(notificationsShown(), QStringList{e.error});
  }
}

// A key typed into the sign-in form's address reaches a reader as the one
// character it inserts: the reset form's address, which follows it out of
// sight, says nothing.
TEST_F(HeardTest, ACharacterTypedIntoTheAddressIsOneInsert) {
  SampleOptions options;
  options.signedIn = false;
  start(options);
  auto* auth = root()->findChild<AuthView*>();
  ASSERT_NE(auth, nullptr);
  QLineEdit* email = auth->parts().email->lineEdit();
  email->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(email, QStringLiteral("demo@example.co"));
  pass();
  Ear::clear();
  QTest::keyClick(email, Qt::Key_M);
  pass();
  QList<Heard> texts;
  for (const Heard& h : Ear::heard()) {
    if (h.type == QAccessible::TextInserted || h.type == QAccessible::TextRemoved ||
        h.type == QAccessible::TextUpdated)
      texts.append(h);
  }
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0].type, QAccessible::TextInserted);
  EXPECT_EQ(texts[0].object, email);
  EXPECT_EQ(texts[0].texts.last(), QStringLiteral("m"));
}

// A confirmation is read as an alert and every other dialog as a dialog,
// whatever came before: a reader keeps the role it first learnt of an object.
TEST_F(HeardTest, DialogsAfterAConfirmationAreStillDialogs) {
  start({});
  const auto sheetRole = [this] {
    QWidget* view = root()->dialogHost()->dialogView();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    for (; iface; iface = iface->parent()) {
      const QAccessible::Role role = iface->role();
      if (role == QAccessible::Dialog || role == QAccessible::AlertMessage) return role;
    }
    return QAccessible::NoRole;
  };
  model().showDialog(AboutDialog::factory(model()), 420, false);
  pass();
  EXPECT_EQ(sheetRole(), QAccessible::Dialog);
  QObject* dialogSheet = root()->dialogHost()->sheet();
  model().dismissDialog();
  pass();
  ShopConfirmDialog::open(model(), QStringLiteral("取消订单"),
                          QStringLiteral("确定取消这个订单吗？"), QStringLiteral("确定"), &nothing);
  pass();
  EXPECT_EQ(sheetRole(), QAccessible::AlertMessage);
  EXPECT_NE(root()->dialogHost()->sheet(), dialogSheet) << "an alert is another object";
  model().dismissDialog();
  pass();
  Ear::clear();
  model().showDialog(AboutDialog::factory(model()), 420, false);
  pass();
  EXPECT_EQ(sheetRole(), QAccessible::Dialog);
  for (const Heard& h : Ear::heard())
    EXPECT_NE(h.role, QAccessible::AlertMessage) << "no alert is heard of after it closed";
}

// One step of the keyboard in a long list is one piece of news for a reader:
// the record it is on now, not the labels of each cell that came into sight.
TEST_F(HeardTest, ADownStepInTenThousandOrdersSendsAtMostFourEvents) {
  VirtualGrid* grid = focusedOrders(10000);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->currentIndex(), 0);
  int most = 0;
  QString worst;
  int focusOnRecord = 0;
  constexpr int kSteps = 40;
  for (int step = 0; step < kSteps; ++step) {
    Ear::clear();
    const qsizetype before = grid->currentIndex();
    QTest::keyClick(grid, Qt::Key_Down);
    // The keyboard rests: the reader is told where.
    ASSERT_TRUE(keyboardRests());
    ASSERT_EQ(grid->currentIndex(), before + 1);
    if (int(Ear::heard().size()) > most) {
      most = int(Ear::heard().size());
      QStringList what;
      for (const Heard& h : Ear::heard()) {
        QString chain;
        for (QObject* o = h.object; o; o = o->parent())
          chain += QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('<');
        what << QStringLiteral("%1 %2 %3 %4")
                    .arg(int(h.type), 0, 16)
                    .arg(int(h.role), 0, 16)
                    .arg(h.name.left(30))
                    .arg(chain);
      }
      worst = what.join(QStringLiteral("; "));
    }
    for (const Heard& h : Ear::of(QAccessible::Focus))
      if (h.record == grid->currentIndex()) ++focusOnRecord;
  }
  EXPECT_LE(most, 4) << worst.toStdString();
  EXPECT_EQ(focusOnRecord, kSteps) << "each step tells the reader the record it is on";

  // Held down, the key moves twenty records a second or more: the reader
  // hears of the first and of the record the key rests on, and in between
  // of at most one for each settle time the steps took (a loaded machine
  // makes the steps slower, not the reader's news more).
  Ear::clear();
  QElapsedTimer holding;
  holding.start();
  for (int step = 0; step < 300; ++step) {
    QTest::keyClick(grid, Qt::Key_Down);
    QCoreApplication::processEvents();
  }
  const qint64 heldMs = holding.elapsed();
  ASSERT_TRUE(keyboardRests());
  const int held = int(Ear::heard().size());
  const QList<Heard> told = Ear::of(QAccessible::Focus);
  ASSERT_FALSE(told.isEmpty());
  EXPECT_EQ(told.last().record, grid->currentIndex());
  EXPECT_LE(told.size(), 2 + heldMs / Accessibility::kFocusSettleMs) << heldMs << " ms held";

  // The yardstick: a plain Qt list of as many rows, in the same session.
  QStringList rows;
  for (int i = 0; i < 10000; ++i) rows << QStringLiteral("order ") + QString::number(i);
  QStringListModel plainModel(rows);
  QListView plain;
  plain.setModel(&plainModel);
  plain.resize(400, 300);
  plain.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
  plain.setFocus();
  plain.setCurrentIndex(plainModel.index(0));
  pass();
  int plainMost = 0;
  for (int step = 0; step < kSteps; ++step) {
    Ear::clear();
    QTest::keyClick(&plain, Qt::Key_Down);
    QCoreApplication::processEvents();
    plainMost = std::max(plainMost, int(Ear::heard().size()));
  }
  std::cout << "events per Down step at 10,000 records: orders " << most << ", plain QListView "
            << plainMost << "; 300 steps held down (" << heldMs << " ms): " << held << " events, "
            << told.size() << " of them focus" << std::endl;
}

// A refresh of the live connections that leaves the focused connection in
// the list says nothing about the focus; rows that come and go are rows.
TEST_F(HeardTest, ConnectionsRefreshSendsNoFocusWhileTheFocusedConnectionStays) {
  SampleOptions options;
  options.connections = 300;
  start(options);
  QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier);
  for (int i = 0; i < 5 && !model().connected(); ++i) pass(1000);
  ASSERT_TRUE(model().connected());
  model().navigate(Page::activity);
  pass(2500);
  pass(2500);
  auto* view = root()->findChild<ConnListView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_GT(view->recordCount(), 100);
  view->setFocus(Qt::TabFocusReason);
  pass();
  for (int i = 0; i < 150; ++i) QTest::keyClick(view, Qt::Key_Down);
  pass();
  ASSERT_TRUE(keyboardRests());
  const qsizetype row = view->currentRecord();
  ASSERT_GT(row, 100);
  const ListKey focused = view->recordKey(row);
  Ear::clear();
  for (int i = 0; i < 5; ++i) pass(2100);
  EXPECT_EQ(view->recordKey(view->currentRecord()), focused) << "the row stays on its connection";
  EXPECT_TRUE(Ear::of(QAccessible::Focus).isEmpty());
  int rowChanges = 0;
  for (const Heard& h : Ear::of(QAccessible::TableModelChanged)) {
    EXPECT_NE(h.modelChange, int(QAccessibleTableModelChangeEvent::ModelReset));
    ++rowChanges;
  }
  EXPECT_GT(rowChanges, 0) << "the rolling connections came and went as rows";
}

// A card's menu in ten thousand orders, opened with the menu key and closed
// with Escape or by its entry: a reader is told of the menu's first entry,
// which is a child of the card's record, and after the menu of the record
// again; never of the window made active again, which would take it through
// the window and the list (counted record by record) back to the card.
TEST_F(HeardTest, ACardsMenuOpensAndClosesOnItsRecordWithoutTheWindow) {
  VirtualGrid* grid = focusedOrders(10000);
  ASSERT_NE(grid, nullptr);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
  const QString cancel = QStringLiteral("取消订单");
  for (const bool chooses : {false, true}) {
    SCOPED_TRACE(chooses ? "cancelled from the menu" : "Escape");
    const qsizetype current = grid->currentIndex();
    Ear::clear();
    QTest::keyClick(grid, Qt::Key_Menu);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    pass();
    const QList<Heard> opened = Ear::of(QAccessible::Focus);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().role, QAccessible::MenuItem) << "the menu's first entry";

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(menu.data());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->child(0) && reader->child(0)->state().focused);
    QAccessibleInterface* record = reader->parent();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->role(), QAccessible::ListItem);
    ASSERT_NE(record->tableCellInterface(), nullptr);
    EXPECT_EQ(record->tableCellInterface()->rowIndex(), current);
    EXPECT_GE(record->indexOfChild(reader), 0) << "the menu is one of the record's";
    EXPECT_EQ(record->parent(), list);

    QAction* cancelling = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == cancel) cancelling = action;
    if (chooses) {
      ASSERT_NE(cancelling, nullptr) << "the first order is unpaid";
      menu->setActiveAction(cancelling);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
    pass();
    // The keyboard comes back to the list: the record is told once it rests.
    const auto backOnRecord = [] {
      const QList<Heard> focus = Ear::of(QAccessible::Focus);
      return !focus.isEmpty() && focus.last().role == QAccessible::ListItem;
    };
    QTRY_VERIFY(backOnRecord());
    pass();
    QList<Heard> focus;
    for (const Heard& h : Ear::heard()) {
      EXPECT_FALSE(h.type == QAccessible::StateChanged && h.role == QAccessible::Window)
          << "the window is told active again";
      if (h.type == QAccessible::Focus) focus.append(h);
    }
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.last().role, QAccessible::ListItem);
    EXPECT_EQ(focus.last().record, current) << "back on the card's record";
  }
}

// The window the user comes back to from another one is told active: only
// the repeats as a menu opens and closes over it are kept from a reader.
TEST_F(HeardTest, AWindowTheUserComesBackToIsToldActive) {
  start(SampleOptions{});
  QMainWindow other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  pass();
  Ear::clear();
  window()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window()));
  pass();
  int told = 0;
  for (const Heard& h : Ear::of(QAccessible::StateChanged))
    if (h.object == window()) ++told;
  EXPECT_EQ(told, 1);
}

// Holding Down with the keyboard on a button of a card moves from record to
// record: the focus comes back to the list, and no card's button takes it.
TEST_F(HeardTest, DownFromACardsButtonMovesThroughTheRecords) {
  VirtualGrid* grid = focusedOrders(10000);
  ASSERT_NE(grid, nullptr);
  QTest::keyClick(grid, Qt::Key_Tab);
  pass();
  QWidget* inCell = QApplication::focusWidget();
  ASSERT_NE(inCell, grid);
  ASSERT_TRUE(grid->isAncestorOf(inCell));
  Ear::clear();
  for (int step = 0; step < 40; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex(), 40);
  int onButtons = 0;
  for (const Heard& h : Ear::of(QAccessible::Focus))
    if (h.role != QAccessible::ListItem && h.role != QAccessible::List) ++onButtons;
  EXPECT_EQ(onButtons, 0);
}

}  // namespace
