// Scenes of the shop: the store, checkout, cashier, order list and details,
// the shop's confirmations and the pending-order banner on the home screen.
// Each puts the main window (or the dialog) over a world whose core answers
// with a small sample shop.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "shop/OrderDetailPage.h"
#include "shop/OrdersPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopFeature.h"
#include "shop/StorePage.h"
#include "ui/controls/FieldBox.h"

namespace {

using SceneWorldData::settle;
using SceneWorldData::window;

// Takes the world over, so a caller that needs the model afterwards must have taken its reference
// before this call. The dialog has to be open on the model by then; nothing here opens one.
QWidget* openDialog(std::unique_ptr<SceneWorld> world) {
  return SceneWorldData::dialog(std::move(world));
}

// The window once the pages it shows have loaded.
QWidget* shown(std::unique_ptr<SceneWorld> world) {
  // The window comes first because its pages start loading when they are built; settle() then lets
  // the answers in. The world now belongs to the frame, and references to its model stay good
  // because moving a unique_ptr leaves the object where it is.
  QWidget* frame = window(std::move(world));
  settle();
  return frame;
}

// Amounts are in hundredths of a yuan, so 1500 is 15 yuan. The plans differ on purpose: the second
// is the current one and carries markup in name and content, the third has traffic and device
// numbers in place of a feature list, the fourth is sold out. The scenes look up ids 1 and 3, so
// keep those.
const char* const kPlans =
    R"([{"id":1,"name":"基础版","features":["每月 100 GB 流量","同时在线 2 台设备","全部标准节点"],)"
    R"("periods":[{"key":"month_price","label":"月付","amount":1500},{"key":"year_price","label":"年付","amount":15000},)"
    R"({"key":"reset_price","amount":800}],"renew":true},)"
    R"({"id":2,"name":"<b>标准版</b>","content":"<p>每月 <b>200 GB</b> 流量，含 IPLC 专线。</p><ul><li>不限速</li><li>每月 1 日重置流量</li></ul>",)"
    R"("features":["200 GB"],"periods":[{"key":"month_price","label":"月付","amount":2500},)"
    R"({"key":"quarter_price","label":"季付","amount":7000},{"key":"year_price","label":"年付","amount":24000},)"
    R"({"key":"reset_price","amount":1200}],"renew":true,"current":true,"reset_method":1},)"
    R"({"id":3,"name":"旗舰版","traffic_gb":500,"devices":5,"periods":[{"key":"month_price","label":"月付","amount":4590}]},)"
    R"({"id":4,"name":"限量特惠版","features":["每月 150 GB 流量"],"periods":[{"key":"year_price","label":"年付","amount":9900}],"sold_out":true}])";

// The raw string needs its own delimiter: the name "USDT (TRC20)" holds a bracket followed by a
// quote, which would end a plain raw string early. Method 2 alone has a fee, and the checkout
// scene picks it for that.
const char* const kMethods =
    R"js([{"id":1,"name":"支付宝"},{"id":2,"name":"微信支付","fee_percent":1.5},{"id":3,"name":"USDT (TRC20)"}])js";

// One order for each status from 0 to 4. The first shares its trade number with kOrder, and the
// fourth is the one the detail page opens. In the deposit, 10000 plus a bonus of 1000 gives the
// 11000 of get_amount.
const char* const kOrders =
    R"([{"trade_no":"2026041510300101","plan_name":"标准版","period":"month_price","period_label":"月付","total":1250,"balance":1250,"status":0,"created_at":1776220200},)"
    R"({"trade_no":"2026041209150202","plan_name":"标准版","period":"quarter_price","period_label":"季付","total":7000,"status":1,"created_at":1775956500},)"
    R"({"trade_no":"2026031008000303","plan_name":"余额充值","period":"deposit","period_label":"充值","total":10000,"bonus":1000,"get_amount":11000,"status":3,"created_at":1773129600},)"
    R"({"trade_no":"2026020111110404","plan_name":"基础版","period":"year_price","period_label":"年付","total":15000,"discount":3000,"status":2,"created_at":1769914260},)"
    R"({"trade_no":"2026010100000505","plan_name":"旗舰版","period":"month_price","period_label":"月付","total":4590,"surplus":800,"status":4,"created_at":1767225600}])";

// The sums agree with the sample plans: 2500 for a month of plan 2, less 500 discount and 750 from
// the balance, leaves 1250. The handling of 19 is 1.5 percent of 1250, 18.75, rounded up. Change
// one and the others must follow.
const char* const kOrder =
    R"({"trade_no":"2026041510300101","plan_name":"<b>标准版</b>","period":"month_price","period_label":"月付",)"
    R"("total":1250,"discount":500,"balance":750,"handling":19,"status":0,"created_at":1776220200})";

// A signed-in world with the shop installed and its sample answers.
std::unique_ptr<SceneWorld> shopWorld() {
  auto world = std::make_unique<SceneWorld>();
  ShopFeature::install(world->model());
  // Reports success without opening anything, so drawing a scene can't start a browser.
  world->model().openExternally = [](const QUrl&) { return true; };
  // 93415538688 of 107374182400 bytes is 87 GB of 100 GB, a meter that is nearly full. The balance
  // of 1250 is 12.50 yuan.
  world->set("GET /v1/account",
             R"({"email":"u@example.com","state":"ok","has_plan":true,"plan_name":"标准版",)"
             R"("expired_at":1893456000,"reset_day":12,"used":93415538688,"total":107374182400,)"
             R"("balance":1250})");
  // The cached variants answer null, as a core with nothing stored would, so the sample data comes
  // from the plain paths alone. A scene that replaces a plain answer therefore has no older copy
  // showing through.
  world->set("GET /v1/shop/plans?cached=1", "null");
  world->set("GET /v1/shop/plans", kPlans);
  world->set("GET /v1/shop/payment-methods?cached=1", "null");
  world->set("GET /v1/shop/payment-methods", kMethods);
  world->set("GET /v1/orders?cached=1", "null");
  world->set("GET /v1/orders", kOrders);
  world->set("GET /v1/orders/detail?trade_no=2026041510300101", kOrder);
  // Status 0 matches kOrder, so asking again leaves the order unpaid.
  world->set("GET /v1/orders/status?trade_no=2026041510300101", R"({"status":0})");
  world->set("POST /v1/orders/checkout", R"({"url":"https://pay.example.com/2026041510300101"})");
  // The code is the one the checkout scene types in, and 500 is the 5 yuan of its name.
  world->set("POST /v1/shop/coupon", R"({"name":"立减 5 元","code":"YARVO5","value":500})");
  // Signing in comes last, once the account and shop answers are in place. Scenes that need
  // another answer replace it after this and before they open the page that asks for it.
  world->signIn();
  return world;
}

// Looks in the model's "plans" memo and sends no request. With no memo yet, or an unknown id, it
// gives back a blank StorePlan rather than failing, so the plans must have been loaded and settled
// before the call.
StorePlan plan(AppModel& m, qint64 id) {
  for (const StorePlan& p :
       m.memo<QList<StorePlan>>(QStringLiteral("plans")).value_or(QList<StorePlan>())) {
    if (p.id == id) return p;
  }
  return {};
}

SceneRegistration store{QStringLiteral("shop-store"), [] {
                          auto world = shopWorld();
                          // Navigating before the window is built makes it open straight on the
                          // store.
                          world->model().navigate(Page::store);
                          return shown(std::move(world));
                        }};

SceneRegistration storeFailed{QStringLiteral("shop-store-failed"), [] {
                                auto world = shopWorld();
                                // Replaced after sign-in and before navigating, so the store's own
                                // load is the one that meets the error.
                                world->set("GET /v1/shop/plans",
                                           R"({"error":"服务器暂时不可用","kind":""})");
                                world->model().navigate(Page::store);
                                return shown(std::move(world));
                              }};

SceneRegistration homeBanner{QStringLiteral("shop-home-pending-order"), [] {
                               // The home screen with an unpaid order and the reset button in the
                               // plan box.
                               auto world = shopWorld();
                               // Settled here so that the pending order is known before the window
                               // is built.
                               ShopActions::of(world->model()).refreshPendingOrder(true);
                               settle();
                               return shown(std::move(world));
                             }};

SceneRegistration checkout{QStringLiteral("shop-checkout"), [] {
                             auto world = shopWorld();
                             AppModel& m = world->model();
                             auto* root = shown(std::move(world));
                             // A visit to the store fills the memo that plan() reads. Without it
                             // and the settle after it, the checkout would open on a blank plan.
                             m.navigate(Page::store);
                             settle();
                             m.push(CheckoutPage::factory(m, plan(m, 1)));
                             settle();
                             // The factory builds the page inside the window, so it has to be
                             // looked up there. The code goes into the field before applyCoupon()
                             // reads it, and the last settle lets the coupon's answer arrive
                             // before the picture.
                             if (auto* page = root->findChild<CheckoutPage*>()) {
                               page->parts().couponField->setText(QStringLiteral("YARVO5"));
                               page->chooseMethod(2);
                               Tasks::spawn(page->applyCoupon());
                               settle();
                             }
                             return root;
                           }};

SceneRegistration planChange{QStringLiteral("shop-plan-change-dialog"), [] {
                               auto world = shopWorld();
                               AppModel& m = world->model();
                               {
                                 StorePage store(m);
                               }  // the plans, as the store leaves them in the cache
                               settle();
                               // Plan 3 is not the current plan, so submitting asks about the
                               // change first. The page stands on the stack without a window and
                               // is destroyed when the lambda returns, after the dialog's widget
                               // has been made and while the world still lives in it.
                               CheckoutPage page(m, plan(m, 3));
                               settle();
                               page.submit();
                               return openDialog(std::move(world));
                             }};

SceneRegistration cashier{
    QStringLiteral("shop-cashier-waiting"), [] {
      auto world = shopWorld();
      AppModel& m = world->model();
      auto* root = shown(std::move(world));
      // Both the order's detail and its status answer 0, so the cashier stays waiting for payment.
      m.push(CashierPage::factory(m, QStringLiteral("2026041510300101"), true, 1));
      settle();
      return root;
    }};

SceneRegistration cashierFree{
    QStringLiteral("shop-cashier-balance"), [] {
      auto world = shopWorld();
      // The balance pays the full 1500 of a month of plan 1, which leaves a total of 0. Set before
      // the page is pushed, since the page asks for this order as it loads.
      world->set(
          "GET /v1/orders/detail?trade_no=2026041510300101",
          R"({"trade_no":"2026041510300101","plan_name":"基础版","period":"month_price","period_label":"月付",)"
          R"("total":0,"balance":1500,"status":0,"created_at":1776220200})");
      AppModel& m = world->model();
      auto* root = shown(std::move(world));
      m.push(CashierPage::factory(m, QStringLiteral("2026041510300101"), true, -1));
      settle();
      return root;
    }};

SceneRegistration orders{QStringLiteral("shop-orders"), [] {
                           auto world = shopWorld();
                           AppModel& m = world->model();
                           auto* root = shown(std::move(world));
                           // Goes to the account page first, so the order list is pushed on top of
                           // that page and not the home screen.
                           m.navigate(Page::account);
                           m.push(OrdersPage::factory(m));
                           settle();
                           return root;
                         }};

SceneRegistration orderDialog{QStringLiteral("shop-order-detail-dialog"), [] {
                                auto world = shopWorld();
                                AppModel& m = world->model();
                                auto* root = shown(std::move(world));
                                m.push(OrdersPage::factory(m));
                                settle();
                                if (auto* page = root->findChild<OrdersPage*>()) {
                                  // The trade number is enough: the rest of the order comes with
                                  // the detail answer.
                                  Order order;
                                  order.trade_no = QStringLiteral("2026041510300101");
                                  page->openDetail(order);
                                }
                                // Shown while the order loads, as in use: the sheet grows with it.
                                root->setAttribute(Qt::WA_DontShowOnScreen);
                                // The attribute has to be set before show(), or a real window
                                // would appear. Showing makes the layout run, and the settle after
                                // it lets the sheet take its final height.
                                root->show();
                                settle();
                                return root;
                              }};

SceneRegistration orderPage{
    QStringLiteral("shop-order-detail-page"), [] {
      auto world = shopWorld();
      // The shared world has a detail answer for the first sample order alone, so this one brings
      // its own. The refund equals the total of 15000, a full refund.
      world->set(
          "GET /v1/orders/detail?trade_no=2026020111110404",
          R"({"trade_no":"2026020111110404","plan_name":"基础版","period":"year_price","period_label":"年付",)"
          R"("total":15000,"discount":3000,"refund":15000,"status":2,"created_at":1769914260})");
      AppModel& m = world->model();
      auto* root = shown(std::move(world));
      m.push(OrderDetailPage::factory(m, QStringLiteral("2026020111110404")));
      settle();
      return root;
    }};

SceneRegistration resetDialog{QStringLiteral("shop-traffic-reset-dialog"), [] {
                                auto world = shopWorld();
                                AppModel& m = world->model();
                                // The action is started without any page; settling lets its
                                // requests finish, so the dialog is open when openDialog() takes
                                // it.
                                ShopActions::of(m).resetTraffic();
                                settle();
                                return openDialog(std::move(world));
                              }};

SceneRegistration cancelDialog{QStringLiteral("shop-cancel-order-dialog"), [] {
                                 auto world = shopWorld();
                                 AppModel& m = world->model();
                                 // The settle after this loads the order before cancelOrder()
                                 // opens its question. As in the plan change, the page on the
                                 // stack goes away only after the dialog's widget is made.
                                 CashierPage page(m, QStringLiteral("2026041510300101"), std::make_shared<bool>(false), -1);
                                 settle();
                                 page.cancelOrder();
                                 return openDialog(std::move(world));
                               }};

}  // namespace
