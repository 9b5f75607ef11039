/*
 * Drives the account page through its own widgets and checks what it shows, what it asks of other
 * layers and what it sends to the core. SetUp replaces the other layers' feature slots with
 * recorders and then signs in. A test usually sets a route or a fixture field, opens the page,
 * clicks a part and settles. It then reads the labels, the model and the request counts.
 */
#include "model/ModelFixture.h"

#include "account/AccountFeature.h"
#include "account/AccountPage.h"
#include "account/QuickLink.h"
#include "account/RefreshAccountButton.h"
#include "base/L.h"
#include "model/Tasks.h"
#include "shell/PlanBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/UsageMeter.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/rows/LookRow.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"

#include <QLabel>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

// The account page of a signed-in model, with the pages and actions of other
// layers as stand-ins that record what was asked of them.
class AccountPageTest : public ModelTest {
 protected:
  void SetUp() override {
    AccountFeature::install(*model);
    Features& f = model->features;
    f.ordersPage = page("orders");
    f.balancePage = page("balance");
    f.invitePage = page("invite");
    f.trafficPage = page("traffic");
    f.ticketListView = page("tickets");
    f.openGiftCard = [this] { opened << QStringLiteral("gift"); };
    f.renew = [this] { opened << QStringLiteral("renew"); };
    f.resetTraffic = [this] { opened << QStringLiteral("resetTraffic"); };
    f.canResetTraffic = [this] { return canReset; };
    f.refreshPendingOrder = [this](bool force) { pendingRefreshes << force; };
    f.pendingOrder = [this] { return pending; };
    f.watchPendingOrder = [this](QWidget* view) { watched << view; };
    startSignedIn();
  }

  // The lambda keeps the bare pointer, so the name must outlive the slot; the callers pass string
  // literals.
  static Features::View page(const char* name) {
    return [name]() -> QWidget* {
      auto* widget = new QWidget;
      widget->setObjectName(QString::fromLatin1(name));
      return widget;
    };
  }

  // The route has to be replaced before the reload, which fetches it. A page that is already open
  // is expected to follow the new account.
  void signInWith(const QByteArray& account) {
    routes.json("GET /v1/account", account);
    run(model->reloadAccount());
  }

  std::unique_ptr<AccountPage> openPage() {
    auto built = std::make_unique<AccountPage>(*model);
    settle();
    return built;
  }

  // The object name of the top sub-page, built as the window builds it.
  QString topPage() {
    if (model->stack().isEmpty()) return QString();
    // The view is built for this check and deleted on return, so repeated calls do not add
    // widgets.
    std::unique_ptr<QWidget> top(model->stack().last().view());
    return top->objectName();
  }

  // The fixture owns the returned dialog, which lives until the next call that finds a dialog open
  // or the end of the test. It therefore stays readable after the model has closed its own dialog.
  // The result is null when no dialog is open or when it is of another type.
  ShopConfirmDialog* confirmDialog() {
    if (!model->dialog()) return nullptr;
    dialog.reset(model->dialog()->view());
    return dynamic_cast<ShopConfirmDialog*>(dialog.get());
  }

  QStringList opened;
  QList<bool> pendingRefreshes;
  bool canReset = false;
  std::optional<Order> pending;
  QList<QWidget*> watched;  // views the shop was asked to watch the pending order for
  std::unique_ptr<QWidget> dialog;
};

// Sizes are bytes shown in units of 1024³: 1073741824 gives "1.0" and 10737418240 gives "10.0 GB",
// a ratio of 0.1. A use of 20 out of 10 gives 2.0, so the ratio is not capped at 1. Markup is
// removed from the plan name, and "<br/> " leaves nothing, which brings in the general title.
// Without a plan, the numbers in the answer are ignored.
TEST_F(AccountPageTest, PlanCardOfEveryState) {
  struct Case {
    const char* name;
    std::optional<QByteArray> account;  // none: no account, the load failed
    QString title, used, total, expiry, reset, renew, reason;
    double ratio;
  } cases[] = {
      {"no account", std::nullopt, u("服务暂不可用"), u("0"), u(" GB"), u("—"), u("—"), u("续费套餐"), QString(), 0},
      {"without plan", QByteArray(R"({"state":"none","used":5,"total":9,"reset_day":3,"expired_at":99})"),
       u("尚未开通套餐"), u("0"), u(" GB"), u("—"), u("—"), u("选购套餐"), QString(), 0},
      {"expired",
       QByteArray(R"({"state":"expired","plan_name":"<b>Pro</b>","used":1073741824,"total":10737418240,)"
                  R"("expired_at":0,"reset_day":-1,"reason":"套餐已到期"})"),
       u("Pro"), u("1.0"), u(" GB  /  10.0 GB"), u("长期有效"), u("不重置"), u("续费套餐"), u("套餐已到期"), 0.1},
      {"exhausted",
       QByteArray(R"({"state":"exhausted","plan_name":"<br/> ","used":20,"total":10,"reset_day":0,"no_renew":true})"),
       u("我的套餐"), u("0.0"), u(" GB  /  0.0 GB"), u("长期有效"), u("今天"), u("更换套餐"), QString(), 2.0},
      {"ok, state absent", QByteArray(R"({"plan_name":"Pro","used":0,"reset_day":1})"), u("Pro"), u("0.0"),
       u(" GB  /  0.0 GB"), u("长期有效"), u("1 天后"), u("续费套餐"), QString(), 0},
  };
  for (const Case& c : cases) {
    if (c.account) {
      signInWith(*c.account);
    } else {
      // A failed reload would keep the old account, so the model goes back to sign-in and starts
      // again with the failing route in place.
      routes.error("GET /v1/account", u("服务暂不可用"), QString());
      model->showAuth();
      run(model->start());
      ASSERT_FALSE(model->account()) << c.name;
    }
    auto page = openPage();
    const AccountPage::Parts& p = page->parts();
    // With no account, the load error itself becomes the title, as the first case shows.
    EXPECT_EQ(AccountPage::planName(model->account(), model->accountError()), c.title) << c.name;
    EXPECT_EQ(p.used->text(), c.used) << c.name;
    EXPECT_EQ(p.total->text(), c.total) << c.name;
    EXPECT_EQ(p.expiry->text(), c.expiry) << c.name;
    EXPECT_EQ(p.reset->text(), c.reset) << c.name;
    EXPECT_EQ(p.renew->text(), c.renew) << c.name;
    // A hidden reason counts as empty, whatever text the label still holds.
    EXPECT_EQ(p.reason->isHidden() ? QString() : p.reason->text(), c.reason) << c.name;
    EXPECT_DOUBLE_EQ(p.meter->ratio(), c.ratio) << c.name;
  }
}

// The quick links share a narrow column in the two-column layout: no
// language loses the end of a tile's title or line there.
TEST_F(AccountPageTest, QuickLinksReadInFullInTheNarrowestTiles) {
  // A title may be broken over lines, so spaces are left out of its comparison; the line below it
  // must match exactly.
  const auto withoutBreaks = [](QString text) { return text.remove(u' '); };
  for (const char* language : {"zh", "en", "ja"}) {
    L::apply(QString::fromLatin1(language));
    // An unpaid order changes the text of the orders tile, so both texts have to fit.
    for (const bool unpaid : {false, true}) {
      if (unpaid) pending = Order{};
      else pending.reset();
      auto built = openPage();
      built->resize(660, 900);
      // The tiles get their real widths once the page is shown and laid out, and the shown texts
      // depend on those widths.
      built->show();
      settle();
      const AccountPage::Parts& parts = built->parts();
      for (QuickLink* tile : {parts.orders, parts.balance, parts.invite, parts.tickets}) {
        EXPECT_EQ(withoutBreaks(tile->shownTitle()), withoutBreaks(tile->title())) << language;
        EXPECT_EQ(tile->shownSub(), tile->sub()) << language;
      }
    }
  }
  // The language is shared by the whole process, so later tests need it put back.
  L::apply(QStringLiteral("zh"));
}

// One page stays open across both accounts, so the button must follow the account at the time of
// the click. In the second one no_renew is set: that changes the button's label to "更换套餐", as the
// exhausted case above shows, but the click still goes to the renew slot.
TEST_F(AccountPageTest, MainButtonBuysWithoutPlanAndRenewsOtherwise) {
  signInWith(R"({"state":"none"})");
  auto page = openPage();
  page->parts().renew->click();
  EXPECT_EQ(model->page(), Page::store);
  EXPECT_TRUE(opened.isEmpty());
  signInWith(R"({"state":"ok","no_renew":true})");
  page->parts().renew->click();
  EXPECT_EQ(opened, QStringList{QStringLiteral("renew")});
}

// Amounts arrive in hundredths: 1200 is shown as ¥12.00 and 5 as ¥0.05.
TEST_F(AccountPageTest, LinksOpenTheirPagesAndDialogs) {
  signInWith(R"({"state":"ok","balance":1200,"commission":5})");
  // Set before the page opens, so its first drawing already offers the traffic reset.
  canReset = true;
  auto page = openPage();
  const AccountPage::Parts& p = page->parts();
  EXPECT_EQ(p.balance->sub(), u("¥12.00"));
  EXPECT_EQ(p.invite->sub(), u("¥0.05"));
  EXPECT_EQ(p.orders->sub(), u("订单与支付"));
  EXPECT_FALSE(p.orders->highlighted());
  EXPECT_FALSE(p.resetTraffic->isHidden());

  struct Link {
    QAbstractButton* button;
    const char* page;
  } links[] = {{p.orders, "orders"},   {p.balance, "balance"}, {p.invite, "invite"},
               {p.tickets, "tickets"}, {p.details, "traffic"}};
  for (const Link& link : links) {
    // A click puts a sub-page on the model's stack, and topPage() names the one that lies on top.
    link.button->click();
    EXPECT_EQ(topPage(), QString::fromLatin1(link.page));
  }
  p.giftCard->click();
  p.resetTraffic->click();
  EXPECT_EQ(opened, (QStringList{QStringLiteral("gift"), QStringLiteral("resetTraffic")}));
  p.changePassword->click();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialogWidth(), 420);

  EXPECT_TRUE(watched.isEmpty()) << "nothing waits for payment";
  Order order;
  order.trade_no = QStringLiteral("A");
  pending = order;
  // The pending order is a plain fixture field that the model cannot watch, so the test announces
  // the change itself.
  model->objectWillChange();
  EXPECT_EQ(p.orders->sub(), u("有 1 笔待支付"));
  EXPECT_TRUE(p.orders->highlighted());
  // Up to here the page has asked for one refresh of the pending order, without force; the redraw
  // has not added another.
  EXPECT_EQ(pendingRefreshes, QList<bool>{false});
  // The tile that says "待支付" has the shop watch for a payment made elsewhere.
  ASSERT_FALSE(watched.isEmpty());
  EXPECT_EQ(watched.last(), p.orders);
}

// A missing e-mail and an empty one differ: the remembered address stands in for a missing one,
// while an empty one is shown as it is.
TEST_F(AccountPageTest, EmailComesFromTheAccountElseTheRememberedAddress) {
  auto page = openPage();
  EXPECT_EQ(page->parts().email->text(), u("u@example.com"));
  // Plain text keeps markup in an address from being interpreted.
  EXPECT_EQ(page->parts().email->textFormat(), Qt::PlainText);
  // Stored before the first reload, so the empty text checked next cannot be due to a missing
  // fallback.
  defaults().set(QString::fromUtf8(Defaults::kRememberEmail), u("kept@example.com"));
  signInWith(R"({"state":"ok","email":""})");
  EXPECT_EQ(page->parts().email->text(), QString());  // an empty e-mail is still the account's
  signInWith(R"({"state":"ok"})");
  EXPECT_EQ(page->parts().email->text(), u("kept@example.com"));
}

TEST_F(AccountPageTest, RefreshReloadsOnceAndSaysHowItWent) {
  auto page = openPage();
  // Signing in has already fetched the account, so the test counts from here.
  const int before = count(QStringLiteral("GET /v1/account"));
  page->parts().refresh->click();
  // This click comes before anything has settled, while the first reload is still running, and
  // must not start another.
  page->parts().refresh->click();
  EXPECT_TRUE(page->parts().refresh->busy());
  settle();
  EXPECT_EQ(count(QStringLiteral("GET /v1/account")), before + 1);
  EXPECT_FALSE(page->parts().refresh->busy());
  EXPECT_EQ(model->toast(), u("套餐信息已更新"));
  // The refresh button forces the pending order to be fetched as well.
  EXPECT_EQ(pendingRefreshes.last(), true);

  routes.error("GET /v1/account", u("服务暂不可用"), QString());
  page->parts().refresh->click();
  settle();
  EXPECT_EQ(model->toast(), u("服务暂不可用"));
  EXPECT_TRUE(model->account());  // the old account stays
}

// The same dialog is confirmed twice. The refused reset leaves it open with the error inside, and
// the accepted one closes it, shows a toast and fetches the nodes and the status once more.
TEST_F(AccountPageTest, SubscriptionResetAsksThenResetsAndFetchesNodesAndStatus) {
  auto page = openPage();
  routes.error("POST /v1/subscription/reset", u("服务暂不可用"), QString());
  page->parts().resetLink->click();
  ShopConfirmDialog* confirm = confirmDialog();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(model->dialogWidth(), 420);
  EXPECT_FALSE(model->dialogLocked());
  EXPECT_EQ(count(QStringLiteral("POST /v1/subscription/reset")), 0);  // nothing before the user confirms
  confirm->confirm();
  settle();
  EXPECT_EQ(confirm->error(), u("服务暂不可用"));
  EXPECT_TRUE(model->dialog());

  routes.json("POST /v1/subscription/reset", "{}");
  routes.json("GET /v1/nodes", R"({"nodes":[{"tag":"new"}],"selected":"","mode":"rule"})");
  // Both counts are taken after the refused attempt, so the increase belongs to the successful
  // one.
  const int nodes = count(QStringLiteral("GET /v1/nodes"));
  const int status = count(QStringLiteral("GET /v1/status"));
  confirm->confirm();
  settle();
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(model->toast(), u("订阅链接已重置，节点已更新"));
  EXPECT_EQ(count(QStringLiteral("GET /v1/nodes")), nodes + 1);
  EXPECT_EQ(count(QStringLiteral("GET /v1/status")), status + 1);
  ASSERT_TRUE(model->nodes().nodes);
  ASSERT_EQ(model->nodes().nodes->size(), 1);
  EXPECT_EQ(model->nodes().nodes->first().tag, u("new"));
  EXPECT_TRUE(model->account());  // the account is not touched
}

// The click on sign-out only opens the dialog: no request goes out and the main phase stays until
// the user confirms.
TEST_F(AccountPageTest, SignOutAsksFirst) {
  auto page = openPage();
  page->parts().logout->click();
  ShopConfirmDialog* confirm = confirmDialog();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(count(QStringLiteral("POST /v1/logout")), 0);
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  confirm->confirm();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/logout")), 1);
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  // A sign-out the user asked for leaves no notice on the sign-in screen.
  EXPECT_FALSE(model->authNotice());
  EXPECT_FALSE(model->dialog());
}

}  // namespace
