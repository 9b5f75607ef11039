// The program as a screen reader meets it, page by page and dialog by dialog,
// on the sample core: every control the keyboard reaches has a name and a
// role that says what it is, and choices say which is chosen.

#include "SampleCore.h"

#include "account/ChangePasswordDialog.h"
#include "app/Program.h"
#include "base/L.h"
#include "harness/CoreRoutes.h"
#include "harness/SampleProgram.h"
#include "harness/StandInCore.h"
#include "model/Clock.h"
#include "model/Defaults.h"
#include "network/LogsPage.h"
#include "network/RulesPage.h"
#include "shell/AboutDialog.h"
#include "shell/ConnectionCard.h"
#include "shell/DialogHost.h"
#include "shell/HomeView.h"
#include "shell/PlanBox.h"
#include "shell/RootView.h"
#include "shell/Sidebar.h"
#include "shop/OrderCard.h"
#include "shop/OrdersPage.h"
#include "shop/PlanCard.h"
#include "support/NewTicketDialog.h"
#include "support/NoticeCard.h"
#include "support/NoticesPage.h"
#include "support/TicketCard.h"
#include "support/TicketsPage.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "wallet/DepositDialog.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/TransferDialog.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

QCoro::Task<> nothing() {
  co_return;
}

// The program on a sample core that has the demo account signed in.
class ReaderTest : public ::testing::Test, protected SampleProgram {
 protected:
  explicit ReaderTest(SampleOptions sampleOptions = {}) {
    make(sampleOptions);
    program_->delegate().applicationDidFinishLaunching();
    settle();
  }

  AppModel& model() { return program_->model(); }
  RootView* root() { return program_->delegate().rootView(); }

  // Lets the page load what it shows.
  void show() { pass(); }
};

// Lists of records are read through their own interfaces, made elsewhere.
bool inList(const QWidget* w) {
  for (const QObject* o = w; o; o = o->parent()) {
    for (const char* list :
         {"VirtualGrid", "ConnListView", "NodeRowsView", "NodeGrid", "QAbstractItemView"})
      if (o->inherits(list)) return true;
  }
  return false;
}

// Roles a reader can act on; a focusable control with another role (a bare
// client, a filler) tells the reader nothing about what it does.
bool fitting(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
    case QAccessible::Heading:
    case QAccessible::Dialog:
    case QAccessible::AlertMessage:
    case QAccessible::Document:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
      return true;
    default:
      return false;
  }
}

// Each control the keyboard can reach under `top`, outside the lists, with
// what is wrong with it for a reader (empty when nothing).
QStringList faults(QWidget* top) {
  QStringList found;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
      continue;
    if (inList(w)) continue;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
    const QString what = QString::fromLatin1(w->metaObject()->className());
    if (!access) {
      found << what + QStringLiteral(": no interface");
      continue;
    }
    if (access->text(QAccessible::Name).trimmed().isEmpty())
      found << what + QStringLiteral(": no name");
    if (!fitting(access->role()))
      found << what + QStringLiteral(": role ") + QString::number(int(access->role()), 16);
    if (access->role() == QAccessible::Grouping && access->childCount() == 0)
      found << what + QStringLiteral(": a group of nothing");
  }
  return found;
}

struct Screen {
  const char* name;
  void (*open)(AppModel& m);
};

const Screen kScreens[] = {
    {"connect", [](AppModel& m) { m.navigate(Page::connect); }},
    {"store", [](AppModel& m) { m.navigate(Page::store); }},
    {"account", [](AppModel& m) { m.navigate(Page::account); }},
    {"activity", [](AppModel& m) { m.navigate(Page::activity); }},
    {"settings", [](AppModel& m) { m.navigate(Page::settings); }},
    {"orders", [](AppModel& m) { m.push(OrdersPage::factory(m)); }},
    {"tickets", [](AppModel& m) { m.push([&m]() -> QWidget* { return new TicketsPage(m); }); }},
    {"notices", [](AppModel& m) { m.push([&m]() -> QWidget* { return new NoticesPage(m); }); }},
    {"rules", [](AppModel& m) { m.push([&m]() -> QWidget* { return new RulesPage(m); }); }},
    {"logs", [](AppModel& m) { m.push([&m]() -> QWidget* { return new LogsPage(m); }); }},
    {"about", [](AppModel& m) { m.showDialog(AboutDialog::factory(m), 420, false); }},
    {"change password", [](AppModel& m) { ChangePasswordDialog::open(m); }},
    {"gift card", [](AppModel& m) { GiftCardDialog::open(m); }},
    {"transfer", [](AppModel& m) { TransferDialog::open(m, 1234, {}); }},
    {"deposit", [](AppModel& m) { DepositDialog::open(m, 500); }},
    {"new ticket",
     [](AppModel& m) {
       m.showDialog([&m]() -> QWidget* { return new NewTicketDialog(m, {}); }, 480, false);
     }},
    {"confirmation",
     [](AppModel& m) {
       ShopConfirmDialog::open(m, QStringLiteral("取消订单"),
                               QStringLiteral("确定取消这个订单吗？"), QStringLiteral("确定"),
                               &nothing);
     }},
};

TEST_F(ReaderTest, EveryControlOfEveryScreenHasANameAndAFittingRole) {
  ASSERT_EQ(model().phase(), AppModel::Phase::main);
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    screen.open(model());
    show();
    // Under a dialog the page is out of the reader's way: the dialog is what is read.
    QWidget* read = model().dialog() ? static_cast<QWidget*>(root()->dialogHost()) : root();
    const QStringList found = faults(read);
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
    model().dismissDialog();
    model().navigate(Page::connect);
    show();
  }
}

// The checkout, reached as a user does: a plan's button on the store, which
// names the plan it is for.
TEST_F(ReaderTest, CheckoutIsReadAsWellAndAPlanButtonNamesItsPlan) {
  model().navigate(Page::store);
  show();
  const QList<PlanCard*> cards = root()->findChildren<PlanCard*>();
  ASSERT_FALSE(cards.isEmpty());
  StyledButton* choose = nullptr;
  for (PlanCard* card : cards)
    if (card->button()->isEnabled()) choose = card->button();
  ASSERT_NE(choose, nullptr);
  const QString name = QAccessible::queryAccessibleInterface(choose)->text(QAccessible::Name);
  EXPECT_TRUE(name.startsWith(choose->text() + QLatin1Char(' '))) << name.toStdString();
  EXPECT_GT(name.size(), choose->text().size() + 1);
  choose->click();
  show();
  ASSERT_FALSE(model().stack().isEmpty());
  const QStringList found = faults(root());
  EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
  int tiles = 0;
  int chosen = 0;
  for (QWidget* w : root()->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->inherits("SelectTile")) continue;
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(w);
    EXPECT_EQ(tile->role(), QAccessible::RadioButton);
    ++tiles;
    if (tile->state().checked) ++chosen;
  }
  EXPECT_GT(tiles, 0);
  EXPECT_GE(chosen, 1) << "the chosen period says so";
}

// What a reader reads on the home page holds the connection state, the plan
// and the traffic used.
TEST_F(ReaderTest, TheHomePageSaysTheConnectionStateAndThePlan) {
  model().navigate(Page::connect);
  show();
  auto* home = root()->findChild<HomeView*>();
  ASSERT_NE(home, nullptr);
  const QString read = Accessibility::shownText(home);
  EXPECT_TRUE(read.contains(home->card()->shownState())) << read.toStdString();
  EXPECT_TRUE(read.contains(home->card()->shownStatus())) << read.toStdString();
  const QString plan = Accessibility::shownText(home->card()->planBox());
  ASSERT_TRUE(model().account().has_value());
  EXPECT_TRUE(plan.contains(PlanBox::planName(model().account(), std::nullopt)))
      << plan.toStdString();
  EXPECT_TRUE(plan.contains(L::translate("已用 "))) << plan.toStdString();
  QAccessibleInterface* power = QAccessible::queryAccessibleInterface(home->card()->powerButton());
  EXPECT_EQ(power->text(QAccessible::Name), home->card()->powerButton()->title());
  EXPECT_TRUE(power->state().checkable);
  EXPECT_EQ(power->state().checked, model().connected());
}

TEST_F(ReaderTest, SidebarItemsArePageTabsThatSayWhichPageShows) {
  Sidebar* sidebar = root()->findChild<Sidebar*>();
  ASSERT_NE(sidebar, nullptr);
  model().navigate(Page::store);
  show();
  sidebar = root()->findChild<Sidebar*>();
  int selected = 0;
  for (SidebarItem* item : sidebar->items()) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item);
    EXPECT_EQ(access->role(), QAccessible::PageTab);
    EXPECT_EQ(access->text(QAccessible::Name), item->title());
    if (access->state().selected) {
      ++selected;
      EXPECT_EQ(item->title(), sidebar->items()[1]->title());
    }
  }
  EXPECT_EQ(selected, 1);
}

// While a dialog is open the reader's tree of the window holds the dialog,
// named by its title and described by its message, and not the page under it.
TEST_F(ReaderTest, AnOpenDialogIsAnAlertAndHidesThePageFromTheReader) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(root());
  ASSERT_NE(window, nullptr);
  auto holds = [window](QWidget* w) {
    for (int i = 0; i < window->childCount(); ++i)
      if (window->child(i) && window->child(i)->object() == w) return true;
    return false;
  };
  EXPECT_TRUE(holds(root()->phaseContent()));

  ShopConfirmDialog::open(model(), QStringLiteral("取消订单"),
                          QStringLiteral("确定取消这个订单吗？"), QStringLiteral("确定"), &nothing);
  show();
  QAccessibleInterface* dialog =
      QAccessible::queryAccessibleInterface(root()->dialogHost()->sheet());
  EXPECT_EQ(dialog->role(), QAccessible::AlertMessage);
  EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("取消订单"));
  EXPECT_EQ(dialog->text(QAccessible::Description), QStringLiteral("确定取消这个订单吗？"));
  EXPECT_FALSE(holds(root()->phaseContent()));
  EXPECT_TRUE(holds(root()->dialogHost()));

  model().dismissDialog();
  show();
  EXPECT_TRUE(holds(root()->phaseContent()));

  // Another dialog is another object: a reader keeps the role it learnt of one.
  model().showDialog(AboutDialog::factory(model()), 420, false);
  show();
  QAccessibleInterface* plain =
      QAccessible::queryAccessibleInterface(root()->dialogHost()->sheet());
  EXPECT_NE(plain, dialog);
  EXPECT_EQ(plain->role(), QAccessible::Dialog);
  EXPECT_EQ(dialog->role(), QAccessible::AlertMessage);
  EXPECT_FALSE(plain->text(QAccessible::Name).isEmpty());
}

// The sample core with a megabyte where a line is expected: the plan name of
// the first orders, the subject of the first tickets.
SampleOptions longTexts() {
  SampleOptions options;
  options.longTexts = true;
  options.orders = 10;
  return options;
}

class LongTextReaderTest : public ReaderTest {
 protected:
  LongTextReaderTest() : ReaderTest(longTexts()) {}
};

// Every name built from the core's data reaches a reader bounded, as the
// records' names are: a card's button, its record, a notice's title.
TEST_F(LongTextReaderTest, NamesMadeFromAMegabyteOfCoreDataStayBounded) {
  const qsizetype bound = SpokenText::kMaxLength + 1;
  const struct {
    const char* name;
    void (*open)(AppModel& m);
  } pages[] = {
      {"orders", [](AppModel& m) { m.push(OrdersPage::factory(m)); }},
      {"tickets", [](AppModel& m) { m.push([&m]() -> QWidget* { return new TicketsPage(m); }); }},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    page.open(model());
    // Until the page's cards have come: every name on the way stays bounded.
    int long_ = 0;
    for (int round = 0; round < 100 && long_ == 0; ++round) {
      show();
      for (QWidget* w : root()->findChildren<QWidget*>()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        if (!access) continue;
        const QString name = access->text(QAccessible::Name);
        EXPECT_LE(name.size(), bound) << w->metaObject()->className();
        if (name.size() == bound) ++long_;
        for (int i = 0; i < std::min(access->childCount(), 20); ++i) {
          QAccessibleInterface* child = access->child(i);
          if (child) EXPECT_LE(child->text(QAccessible::Name).size(), bound);
        }
      }
    }
    EXPECT_GT(long_, 0) << "a megabyte was shown and named, cut";
    model().navigate(Page::connect);
    show();
  }
  const QString huge(1 << 20, QLatin1Char('x'));
  Order order;
  order.trade_no = QStringLiteral("T-1");
  order.plan_name = huge;
  Ticket ticket;
  ticket.subject = huge;
  Notice notice;
  notice.title = huge;
  // The free text is cut to about what a card shows, and the fields after it
  // (a status, a date) are still said.
  const QString cut = SpokenText::bounded(huge, SpokenText::kPartLength);
  for (const QString& said : {OrderCard::spokenName(order), TicketCard::spokenName(ticket),
                              NoticeCard::spokenName(notice, false)}) {
    EXPECT_LE(said.size(), bound);
    EXPECT_TRUE(said.startsWith(cut + SpokenText::separator())) << said.right(60).toStdString();
    EXPECT_GT(said.size(), cut.size() + SpokenText::separator().size());
  }
}

}  // namespace
