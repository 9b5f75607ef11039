// The lists of records as the mouse and the keyboard meet them, one table
// over every page that has one, on the sample core in the smallest window: a
// click anywhere on a card makes it the list's current record, also once a
// dialog it opened has closed; the menu key then acts on that record; and
// Tab from the record's last stop leaves the list.

#include "SampleCore.h"

#include "app/Program.h"
#include "harness/CoreRoutes.h"
#include "harness/SampleProgram.h"
#include "model/AppModel.h"
#include "model/Defaults.h"
#include "network/RulesPage.h"
#include "shell/AppDelegate.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "shop/OrdersPage.h"
#include "support/NoticesPage.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"
#include "wallet/InvitePage.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <functional>

namespace {

SampleOptions manyRecords() {
  SampleOptions options;
  options.orders = 300;  // one in 25 awaits payment
  options.tickets = 30;
  options.notices = 30;
  options.rules = 30;
  options.commissions = 30;
  options.messages = 30;
  options.generatedNodes = 30;
  return options;
}

class ListFocusTest : public ::testing::Test, protected SampleProgram {
 public:
  ListFocusTest() {
    make(manyRecords());
    program_->delegate().applicationDidFinishLaunching();
    settle();
    window_ = program_->delegate().window();
    window_->resize(760, 579);
    window_->show();
    QApplication::setActiveWindow(window_);
    windowActive_ = QTest::qWaitForWindowActive(window_);
    pass();
  }

  AppModel& model() { return program_->model(); }
  DialogHost* dialogs() { return program_->delegate().rootView()->dialogHost(); }

  // The longest list shown: in the dialog while one is open, else on the page.
  VirtualGrid* shownList() {
    QWidget* within = model().dialog() ? dialogs()->dialogView() : window_;
    VirtualGrid* longest = nullptr;
    if (!within) return nullptr;
    for (VirtualGrid* grid : within->findChildren<VirtualGrid*>()) {
      if (grid->isVisible() && (!longest || grid->count() > longest->count())) longest = grid;
    }
    return longest;
  }

  // Whether the record's cell is wholly in sight in the window.
  bool inSight(VirtualGrid* grid, qsizetype index) const {
    const QWidget* cell = grid->cellAt(index);
    if (!cell || !cell->isVisible()) return false;
    QRect seen = window_->rect();
    for (const QWidget* w = cell->parentWidget(); w && w != window_; w = w->parentWidget()) {
      if (const auto* area = qobject_cast<const QScrollArea*>(w->parentWidget());
          area && area->viewport() == w)
        seen &= QRect(w->mapTo(window_, QPoint()), w->size());
    }
    return seen.contains(QRect(cell->mapTo(window_, QPoint()), cell->size()));
  }

  // A record in sight below another one in sight, after the list scrolled.
  qsizetype pick(VirtualGrid* grid) {
    grid->scrollToIndex(std::min<qsizetype>(6, grid->count() - 1));
    pass();
    QList<qsizetype> seen;
    for (const qsizetype index : grid->shownIndexes()) {
      if (inSight(grid, index)) seen.append(index);
    }
    if (seen.size() < 2) return -1;
    // The keyboard was last on the first one in sight.
    grid->setCurrentIndex(seen.first());
    return seen.at(1);
  }

  // A press and release of the left button on the card's body, near its
  // top edge, where no button of the card lies.
  void clickBody(QWidget* cell) {
    const QPoint at(cell->width() / 2, 3);
    QWidget* target = cell->childAt(at);
    if (!target) target = cell;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(cell, at));
    pass();
  }

  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
    pass();
  }

  // The body of the last request to the core, as JSON.
  QJsonObject lastBody(const QString& request) const {
    QJsonObject body;
    for (const RecordedRequest& r : core_.requests()) {
      if (r.method + QLatin1Char(' ') + r.target == request)
        body = QJsonDocument::fromJson(r.body).object();
    }
    return body;
  }

  QWidget* window_ = nullptr;
  bool windowActive_ = false;
};

// The keys the list held before the entry was chosen, and the record's.
using Check = std::function<void(ListFocusTest&, const QList<ListKey>&, ListKey)>;

struct ListCase {
  const char* list;
  std::function<void(AppModel&)> open;
  // The entry of the card's menu chosen by the menu key, and how its outcome
  // shows which record it acted on; none for a card without a menu.
  QString entry;
  Check acted;
};

TEST_F(ListFocusTest, AClickMakesACardCurrentTheMenuKeyActsOnItAndTabLeavesTheList) {
  ASSERT_TRUE(windowActive_);
  const auto push = [](auto make) {
    return [make](AppModel& m) { m.push([&m, make] { return make(m); }); };
  };
  const ListCase cases[] = {
      {"orders, awaiting payment",
       [](AppModel& m) {
         m.push([&m] {
           auto* page = new OrdersPage(m);
           page->setTab(QStringLiteral("pending"));
           return page;
         });
       },
       QStringLiteral("取消订单"),
       [](ListFocusTest& t, const QList<ListKey>&, const ListKey& key) {
         EXPECT_EQ(ListKey(t.lastBody(QStringLiteral("POST /v1/orders/cancel"))
                               .value(QStringLiteral("trade_no"))
                               .toString()),
                   key)
             << "the order clicked is the one cancelled";
       }},
      {"tickets", push([](AppModel& m) { return new TicketsPage(m); }), QStringLiteral("查看详情"),
       [](ListFocusTest& t, const QList<ListKey>&, const ListKey& key) {
         auto* chat = qobject_cast<TicketChat*>(t.dialogs()->dialogView());
         ASSERT_NE(chat, nullptr);
         EXPECT_EQ(ListKey(chat->id()), key) << "the ticket clicked is the one opened";
         t.key(Qt::Key_Escape);
       }},
      {"notices", push([](AppModel& m) { return new NoticesPage(m); }), {}, {}},
      {"custom rules", push([](AppModel& m) { return new RulesPage(m); }), QStringLiteral("删除"),
       [](ListFocusTest& t, const QList<ListKey>& before, const ListKey& key) {
         const QJsonArray saved = t.lastBody(QStringLiteral("POST /v1/advanced"))
                                      .value(QStringLiteral("custom_rules"))
                                      .toArray();
         ASSERT_FALSE(saved.isEmpty());
         QList<ListKey> gone = before;
         for (const QJsonValue& rule : saved)
           gone.removeAll(ListKey(rule.toObject().value(QStringLiteral("id")).toString()));
         EXPECT_TRUE(gone == QList<ListKey>{key}) << "the rule clicked is the one removed";
       }},
      {"rewards", push([](AppModel& m) { return new InvitePage(m); }), {}, {}},
      {"nodes", [](AppModel& m) { m.navigate(Page::connect); }, {}, {}},
      {"a ticket's messages",
       [](AppModel& m) {
         m.showDialog([&m] { return new TicketChat(m, 100, [] {}); }, 600, false);
       },
       {}, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.list);
    c.open(model());
    pass();
    VirtualGrid* grid = shownList();
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->count(), 10);
    const qsizetype k = pick(grid);
    ASSERT_GE(k, 0) << "two records in sight";
    const ListKey record = grid->keys().at(k);

    // A click on the card's body: it opens the record on some pages.
    clickBody(grid->cellAt(k));
    EXPECT_EQ(grid->currentIndex(), k);
    if (model().dialog() && dialogs()->dialogView() && !dialogs()->dialogView()->isAncestorOf(grid))
      key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "back on the list after the dialog";
    EXPECT_EQ(grid->currentIndex(), k);

    // Tab goes through the card's buttons and then leaves the list.
    QList<QWidget*> walked;
    for (int i = 0; i < 4 && TabStops::holds(grid, QApplication::focusWidget()); ++i) {
      key(Qt::Key_Tab);
      walked.append(QApplication::focusWidget());
    }
    ASSERT_FALSE(walked.isEmpty());
    EXPECT_FALSE(TabStops::holds(grid, walked.last())) << "Tab left the list";
    for (qsizetype i = 0; i + 1 < walked.size(); ++i)
      EXPECT_TRUE(TabStops::holds(grid->cellAt(k), walked.at(i))) << "a stop of another card";
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "Shift+Tab comes back to the record";
    EXPECT_EQ(grid->currentIndex(), k);

    // The menu key opens that card's menu.
    key(Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (c.entry.isEmpty()) {
      EXPECT_EQ(menu, nullptr);
    } else {
      ASSERT_NE(menu, nullptr);
      QAction* entry = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->text() == c.entry) entry = action;
      }
      ASSERT_NE(entry, nullptr);
      const QList<ListKey> before = grid->keys();
      menu->setActiveAction(entry);
      QTest::keyClick(menu, Qt::Key_Return);
      pass();
      c.acted(*this, before, record);
    }
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (model().dialog()) model().dismissDialog();
    pass();
  }
}

}  // namespace
