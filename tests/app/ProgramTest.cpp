/*
 * Runs the whole program and checks what its window shows together with the requests that reached
 * the core. A test puts its own answers in place, launches, acts through clicks, keys or the
 * model, and settles before it looks, because the work an action starts goes on after the call
 * returns. Tests that depend on the keyboard focus use launchShown, since a widget has the focus
 * only in an active window. Answers may be replaced midway, and the clock moves only when a test
 * advances it, which is how an order's state changes under a running check.
 */
#include "ProgramFixture.h"

#include "account/AccountPage.h"
#include "account/ChangePasswordDialog.h"

#include "base/L.h"
#include "shell/DialogHost.h"
#include "shell/HomeView.h"
#include "shell/MainView.h"
#include "shell/RootView.h"
#include "shell/Sidebar.h"
#include "shop/CashierPage.h"
#include "shop/OrdersPage.h"
#include "shop/StorePage.h"
#include "support/NoticesPage.h"
#include "support/SupportChat.h"
#include "support/TicketsPage.h"
#include "ui/access/AccessEvents.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/page/TabStops.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

TEST_F(ProgramTest, EverySlotTheModelAndTheViewsCallUpwardIsFilled) {
  // The slots still empty are listed by name, so that a failure says which of them was not filled.
  const QStringList missing = program_->model().features.unfilled();
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u',').toStdString();
}

TEST_F(ProgramTest, ReportedConflictAsksAndConnectingAnywayConnects) {
  // Takes the place of the fixture's empty answer, which reports no conflict.
  routes.json("GET /v1/conflicts", R"({"vpn":["Work VPN"]})");
  launch();
  AppModel& m = program_->model();
  // Started and not waited for: the test has to reach the dialog while the toggle may still be
  // waiting for its answer.
  Tasks::spawn(m.toggleConnect());
  settle();

  RootView* root = program_->delegate().rootView();
  ASSERT_NE(root, nullptr);
  auto* dialog = qobject_cast<ShopConfirmDialog*>(root->dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr) << "a reported conflict opens the confirmation dialog";
  // None before the click and one after it: together the two counts show that the question holds
  // the connection back.
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 0);
  EXPECT_EQ(dialog->buttons()->confirmButton()->text(), L::translate("仍然连接"));

  dialog->buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/connect")), 1);
  EXPECT_FALSE(m.dialog().has_value());
}

TEST_F(ProgramTest, ChangePasswordDialogHasTheFocusSoReturnSubmits) {
  QWidget* window = launchShown();
  ASSERT_NE(window, nullptr);
  ChangePasswordDialog::open(program_->model());
  auto* dialog = qobject_cast<ChangePasswordDialog*>(program_->delegate().rootView()->dialogHost()->dialogView());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), dialog->parts().old->lineEdit());

  // The key goes to whatever has the focus, not to a field picked by the test, so a dialog without
  // the focus fails here. With nothing typed the refusal also leaves the dialog open for the
  // second half.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(dialog->error(), L::translate("请输入当前密码"));

  routes.json("POST /v1/password/change", "{}");
  // With a window 900 wide the current password is "secret-900" and the new one, typed twice,
  // "secret-900secret-900": the new ones match each other and differ from the old.
  const QString typed = QStringLiteral("secret-") + QString::number(window->width());
  QTest::keyClicks(dialog->parts().old->lineEdit(), typed);
  dialog->parts().pw->setText(typed + typed);
  dialog->parts().again->setText(typed + typed);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/password/change")), 1);
  EXPECT_FALSE(program_->model().dialog().has_value());
}

TEST_F(ProgramTest, ShopPagesAndThePendingOrderBannerAreWiredIn) {
  // The stored lists answer null, so the banner and the plan card below can come only from the
  // live reads.
  routes.json("GET /v1/orders?cached=1", "null");
  routes.json("GET /v1/orders", R"([{"trade_no":"P-1","plan_name":"Pro","total":2500}])");
  routes.json("GET /v1/shop/plans?cached=1", "null");
  routes.json("GET /v1/shop/plans", R"([{"id":1,"name":"Pro"}])");
  launch();
  RootView* root = program_->delegate().rootView();
  ASSERT_NE(root, nullptr);
  auto* home = root->findChild<HomeView*>();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->banner(), nullptr);
  // Asks for visibility up to the home view only, so the result does not depend on whether the
  // window itself is shown.
  EXPECT_TRUE(home->banner()->isVisibleTo(home))
      << "the connection card's appearance loads the orders";

  program_->model().navigate(Page::store);
  settle();
  auto* store = root->findChild<StorePage*>();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->cards().size(), 1);
}

// Whether a library of the web engine is mapped into this process.
bool webEngineMapped() {
  // The kernel's list of what is mapped into this process. Where it cannot be opened, the answer
  // is false.
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  // Lower case first, because Qt's libraries spell the name WebEngine.
  return maps.readAll().toLower().contains("webengine");
}

TEST_F(ProgramTest, SupportWithoutAnAddressIsTheTicketListAndTheBellTheNotices) {
  routes.json("GET /v1/notices", R"([{"id":1,"updated_at":5}])");
  routes.json("GET /v1/tickets", "[]");
  routes.json("GET /v1/tickets?cached=1", "null");
  launch();
  AppModel& m = program_->model();
  MainView* main = qobject_cast<MainView*>(program_->delegate().rootView()->findChild<MainView*>());
  ASSERT_NE(main, nullptr);
  auto* home = qobject_cast<HomeView*>(main->content());
  ASSERT_NE(home, nullptr);
  settle();
  // The home screen checked the notices once: the bell has its dot.
  EXPECT_EQ(count(QStringLiteral("GET /v1/notices")), 1);
  // The dot comes from the one notice in the answer above.
  EXPECT_TRUE(home->bell()->dot());

  home->support()->click();
  settle();
  ASSERT_EQ(m.stack().size(), 1);
  EXPECT_NE(qobject_cast<TicketsPage*>(main->content()), nullptr);
  m.back();
  settle();
  // Looked up again, since the home view from before may have been replaced while the ticket list
  // was shown.
  home = qobject_cast<HomeView*>(main->content());
  ASSERT_NE(home, nullptr);
  home->bell()->click();
  settle();
  EXPECT_NE(qobject_cast<NoticesPage*>(main->content()), nullptr);
  EXPECT_EQ(SupportChat::current(), nullptr);
  EXPECT_FALSE(webEngineMapped()) << "the web engine runs in the chat helper, never here";
}

TEST_F(ProgramTest, ALaterStartBringsTheWindowBackButALaunchAtLoginDoesNot) {
  launch();
  const QString path = folder_.path() + QStringLiteral("/program.instance");
  // The claim is made on a file in the test's own folder, so a copy of the program running on the
  // same machine is not met.
  SingleInstance::Claim claim = SingleInstance::claim(path, SingleInstance::Handoff{});
  ASSERT_TRUE(claim.first);
  program_->acceptHandoffs(*claim.first);
  QWidget* window = program_->delegate().window();
  ASSERT_NE(window, nullptr);
  window->hide();
  // Set by hand to match the hidden window, so that the last check shows the later start turned it
  // back on.
  program_->model().windowVisible = false;

  // As a second process would, while this one serves the first instance.
  const auto startAgain = [&path](const QStringList& arguments) {
    SingleInstance::Handoff handoff;
    handoff.arguments = arguments;
    // Handing over runs on another thread while this one handles events. Called directly, it would
    // keep this thread from serving the first instance's side until it returned.
    QFuture<SingleInstance::Reach> reach =
        QtConcurrent::run([path, handoff] { return SingleInstance::handOver(path, handoff); });
    while (!reach.isFinished()) QCoreApplication::processEvents();
    settle();
    return reach.result();
  };
  // Both starts are taken by the running instance; the argument alone decides whether the window
  // comes back.
  EXPECT_EQ(startAgain({QStringLiteral("--autostart")}), SingleInstance::Reach::taken);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(startAgain({}), SingleInstance::Reach::taken);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(program_->model().windowVisible);
}

TEST_F(ProgramTest, ASignOutWithASubPageOpenAsksNothingAfterIt) {
  routes.json("POST /v1/logout", "null");
  routes.json("GET /v1/orders?cached=1", "null");
  routes.json("GET /v1/orders", R"([{"trade_no":"T-1","status":0,"total":100}])");
  launch();
  AppModel& m = program_->model();
  m.navigate(Page::account);
  m.push(m.features.ordersPage);
  settle();
  // Without a pending order there would be nothing to go on asking, and the silence checked below
  // would prove nothing.
  ASSERT_TRUE(m.features.pendingOrder());
  // Marks where the recorded requests stand, so that only those made from the sign-out on are
  // compared.
  const qsizetype before = core_.requests().size();
  // The sign-out as the account page's confirmation runs it, through the window.
  Tasks::spawn(m.logout());
  settle();
  // Long enough for three of the order watch's 10 s checks, had the watch outlived the sign-out.
  clock.advance(30'000);
  settle();
  QStringList after;
  for (const RecordedRequest& r : core_.requests().mid(before)) after << r.method + u' ' + r.target;
  // The whole list is compared, so one extra request of any kind fails the test, not only one
  // about orders.
  EXPECT_EQ(after, QStringList{u"POST /v1/logout"_s});
  EXPECT_EQ(m.phase(), AppModel::Phase::auth);
  EXPECT_FALSE(m.hasMemo(u"orders"_s)) << "the next user would see this user's orders";
}

// My account open on a pending order: its watch checks the order every 10 s
// and sleeps in between. The program ends meanwhile: the watch ends with it.
// (On the wall clock a wake-up that never comes kept the watch's frames to
// the end of the process, a leak at exit.)
TEST_F(ProgramTest, MyAccountsOrderWatchEndsWithTheProgram) {
  routes.json("GET /v1/orders?cached=1", "null");
  routes.json("GET /v1/orders", R"([{"trade_no":"T-1","status":0,"total":100}])");
  // The hyphen of T-1 is written %2D in the query, and both the route and the count compare the
  // text as it is sent.
  const QString status = u"GET /v1/orders/status?trade_no=T%2D1"_s;
  routes.json(status, R"({"status":0})");
  ASSERT_NE(launchShown(), nullptr);
  AppModel& m = program_->model();
  m.navigate(Page::account);
  settle();
  ASSERT_TRUE(m.features.pendingOrder());
  // One full interval of the watch, so a check falls due.
  clock.advance(10'000);
  settle();
  ASSERT_GE(count(status), 1) << "the watch runs";
  // Something must be asleep at this point, or finding no sleeper at the end would say nothing.
  ASSERT_GT(clock.sleepers(), 0);
  // Ends the program early, inside the test. The fixture's destructor resets the pointer again,
  // which does nothing once it is empty.
  program_.reset();
  settle();
  EXPECT_EQ(clock.sleepers(), 0) << "a task still asleep on the clock";
}

// A paid order gives way to the order list over the account page: one read
// of the orders, not the list's, the pending order's and the account page's
// at once. The account page is built when the list is left.
TEST_F(ProgramTest, APaymentGivesWayToTheOrderListWithOneReadOfTheOrders) {
  // The stored list still has the order at status 0 and the live one at 1, so the two reads can be
  // told apart by target and by content.
  routes.json("GET /v1/orders?cached=1", R"([{"trade_no":"T-1","status":0,"total":100}])");
  routes.json("GET /v1/orders", R"([{"trade_no":"T-1","status":1,"total":100}])");
  routes.json("GET /v1/orders/detail?trade_no=T%2D1",
              R"({"trade_no":"T-1","status":0,"total":100})");
  routes.json("GET /v1/shop/payment-methods", R"([{"id":7,"name":"Alipay"}])");
  routes.json("POST /v1/orders/checkout", R"({"url":"https://pay.example.com/T-1"})");
  routes.json("GET /v1/orders/status?trade_no=T%2D1", R"({"status":0})");
  launch();
  AppModel& m = program_->model();
  // Answers that the address was opened, without starting a browser from the test.
  m.openExternally = [](const QUrl&) { return true; };
  // The 7 is the id of the one payment method in the answer above.
  m.push(m.features.cashierPage(u"T-1"_s, true, 7));
  settle();
  MainView* main = program_->delegate().rootView()->findChild<MainView*>();
  ASSERT_NE(qobject_cast<CashierPage*>(main->content()), nullptr);

  // The status turns from 0 to 1 only now, with the cashier already open, so the change is found
  // by the check that falls due when the clock moves 10 s.
  routes.json("GET /v1/orders/status?trade_no=T%2D1", R"({"status":1})");
  const qsizetype before = core_.requests().size();
  clock.advance(10'000);
  settle();
  ASSERT_NE(qobject_cast<OrdersPage*>(main->content()), nullptr);
  EXPECT_EQ(m.page(), Page::account);
  int stored = 0, live = 0;
  for (const RecordedRequest& r : core_.requests().mid(before)) {
    if (r.method != u"GET"_s) continue;
    // Targets are compared whole, so the reads of the order's status and detail, which begin with
    // the same path, are not counted.
    stored += r.target == u"/v1/orders?cached=1"_s ? 1 : 0;
    live += r.target == u"/v1/orders"_s ? 1 : 0;
  }
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(live, 1);
  // The model already names the account page as the current one, yet no such widget may exist
  // until the list is left.
  EXPECT_EQ(main->findChild<AccountPage*>(), nullptr) << "built on the way";

  m.back();
  settle();
  EXPECT_NE(qobject_cast<AccountPage*>(main->content()), nullptr);
}

// Return presses the painted button that has the keyboard, in the window the
// program builds: the composition root installs the key's filter.
TEST_F(ProgramTest, ReturnOnAFocusedPaintedButtonPressesIt) {
  QWidget* window = launchShown();
  ASSERT_NE(window, nullptr);
  auto* main = program_->delegate().rootView()->findChild<MainView*>();
  ASSERT_NE(main, nullptr);
  SidebarItem* store = main->sidebar()->items().at(1);
  // Given the focus as the Tab key would give it; the assertion after it makes sure the focus
  // really arrived before the key is sent.
  store->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), store);
  QTest::keyClick(store, Qt::Key_Return);
  settle();
  EXPECT_EQ(program_->model().page(), Page::store);
}

// Return on a sidebar tab leaves the focus on the tab: the page it shows is
// told by its title, once, as a notification; a page the focus moves into
// is named by what takes the focus instead.
TEST_F(ProgramTest, ReturnOnASidebarTabTellsThePagesTitle) {
  QWidget* window = launchShown();
  ASSERT_NE(window, nullptr);
  auto* main = program_->delegate().rootView()->findChild<MainView*>();
  ASSERT_NE(main, nullptr);
  // Keeps notifications only, so other things shown while a page is built do not count against the
  // expected title.
  const auto titles = [](const AccessEvents& events) {
    QStringList said;
    for (const AccessEvents::Event& event : events.of(QAccessible::ObjectShow)) {
      if (event.role == QAccessible::Notification) said << event.name;
    }
    return said;
  };
  SidebarItem* store = main->sidebar()->items().at(1);
  store->setFocus(Qt::TabFocusReason);
  // Made after the tab has the focus, so that moving the focus there is not recorded.
  AccessEvents events;
  QTest::keyClick(store, Qt::Key_Return);
  settle();
  // Settling alone may leave an announcement waiting in the event queue; this delivers it before
  // the events are read.
  QCoreApplication::processEvents();
  ASSERT_EQ(program_->model().page(), Page::store);
  EXPECT_EQ(titles(events), QStringList{u"商店"_s});

  events.clear();
  // The page changes through the model while the focus stays on the tab, the same condition as
  // with the key above.
  program_->model().navigate(Page::account);
  settle();
  QCoreApplication::processEvents();
  EXPECT_EQ(titles(events), QStringList{u"我的账户"_s})
      << "a shortcut with the focus in the sidebar";

  TabStops::focusFirst(main->content());
  // The last part holds only if the focus has left the sidebar, so that is made certain before the
  // page changes.
  ASSERT_FALSE(main->sidebar()->isAncestorOf(QApplication::focusWidget()));
  events.clear();
  program_->model().navigate(Page::store);
  settle();
  QCoreApplication::processEvents();
  EXPECT_EQ(titles(events), QStringList{}) << "the focus moved into the page";
}

// A toast of the window is read out once, as a notification, with its text.
TEST_F(ProgramTest, AToastIsAnnouncedOnceAsANotification) {
  QWidget* window = launchShown();
  ASSERT_NE(window, nullptr);
  AccessEvents events;
  program_->model().show(u"已复制"_s);
  settle();
  QCoreApplication::processEvents();
  QStringList said;
  for (const AccessEvents::Event& event : events.of(QAccessible::ObjectShow)) {
    // Stricter than the page titles above: each thing shown must be a notification, and comparing
    // the whole list then allows the text exactly once.
    EXPECT_EQ(event.role, QAccessible::Notification);
    said << event.name;
  }
  EXPECT_EQ(said, QStringList{u"已复制"_s});
}

}  // namespace
