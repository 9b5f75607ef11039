// The context menus of the list rows, across the feature layers: the one
// entry that cannot be undone and is asked about nowhere else is drawn in the
// danger colour, and only that one.
#include "ProgramFixture.h"

#include "core/ShopModels.h"
#include "core/SupportModels.h"
#include "network/ChainPage.h"
#include "network/ChainRuleRow.h"
#include "network/RulesPage.h"
#include "shop/OrderCard.h"
#include "support/TicketCard.h"
#include "ui/controls/ThemedMenu.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

using namespace Qt::Literals::StringLiterals;

TEST_F(ProgramTest, OnlyTheRowMenuEntryThatCannotBeUndoneIsMarkedDestructive) {
  routes.json("GET /v1/rules", R"({"default":[],"builtin":false})");
  routes.json(
      "GET /v1/advanced",
      R"({"settings":{"custom_rules":[{"id":"r1","type":"DOMAIN","value":"a.example","target":"proxy"}],)"
      R"("chain_enabled":true,"chains":[{"id":"c1","entries":["a"],"enabled":true,)"
      R"("exit":{"type":"socks5","host":"10.0.0.1","port":"1080"}}]},"nodes":["a"]})");
  launch();
  AppModel& m = program_->model();
  RulesPage rules(m);
  ChainPage chains(m);
  // The casts are needed because a braced list in a range-for takes one element type, and pointers
  // to two different page classes do not agree on one.
  for (QWidget* page : {static_cast<QWidget*>(&rules), static_cast<QWidget*>(&chains)}) {
    page->resize(760, 900);
    page->show();
  }
  settle();
  // These checks stop the test at once, because the table below reads row 0 and first(), which an
  // empty list does not have.
  ASSERT_EQ(rules.customRows().size(), 1);
  ASSERT_EQ(chains.rows().size(), 1);

  Order unpaid;
  unpaid.trade_no = u"T1"_s;
  unpaid.status = 0;
  OrderCard order(m, unpaid, {}, {});
  Ticket open;
  open.id = 7;
  TicketCard ticket(
      open, false, [](qint64) {}, [](qint64) {});

  // Each menu is made by a function, so it is built inside its own loop pass and under its own
  // trace. The captures are references, and the pages and cards outlive the table.
  const struct {
    const char* row;
    std::function<QMenu*()> menu;
    // The entry is found by its shown text, so the menus have to be built in Simplified Chinese.
    QString destructive;
  } cases[] = {
      {"order", [&] { return order.contextMenu(); }, u"取消订单"_s},
      {"ticket", [&] { return ticket.makeMenu(); }, u"关闭工单"_s},
      {"rule", [&] { return rules.rowMenu(0); }, u"删除"_s},
      {"exit rule", [&] { return chains.rowMenu(chains.rows().first()->rule()); }, u"删除"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // The test takes over the menu and deletes it at the end of the pass.
    std::unique_ptr<QMenu> menu(c.menu());
    int marked = 0;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const bool expected = action->text() == c.destructive;
      EXPECT_EQ(ThemedMenu::destructive(action), expected) << action->text().toStdString();
      marked += expected ? 1 : 0;
    }
    // Without this count, a menu that lacks the named entry and marks nothing would pass.
    EXPECT_EQ(marked, 1);
  }
}

}  // namespace
