/*
 * Connects the shop to the model: install fills the slots of m.features with closures, so that
 * code holding the model can open shop pages and start shop actions. Page slots hand out widgets
 * or factories; action slots forward to the model's one ShopActions object.
 */
#include "shop/ShopFeature.h"

#include "model/AppModel.h"
#include "shop/CashierPage.h"
#include "shop/OrdersPage.h"
#include "shop/PendingOrderBanner.h"
#include "shop/ShopActions.h"
#include "shop/StorePage.h"

void ShopFeature::install(AppModel& m) {
  ShopActions& actions = ShopActions::of(m);
  Features& f = m.features;
  f.storePage = [&m]() -> QWidget* { return new StorePage(m); };
  f.ordersPage = OrdersPage::factory(m);
  f.cashierPage = [&m](const QString& tradeNo, bool autoPay, qint64 method) {
    return CashierPage::factory(m, tradeNo, autoPay, method);
  };
  f.pendingOrderBanner = [&m](QWidget* parent) -> QWidget* {
    return new PendingOrderBanner(m, parent);
  };
  // The actions live as long as the model that owns them.
  f.pendingOrder = [&actions] { return actions.pendingOrder(); };
  f.refreshPendingOrder = [&actions](bool force) { actions.refreshPendingOrder(force); };
  f.watchPendingOrder = [&actions](QWidget* view) { actions.watchPendingOrder(view); };
  f.canResetTraffic = [&actions] { return actions.canResetTraffic(); };
  f.renew = [&actions] { actions.renew(); };
  f.resetTraffic = [&actions] { actions.resetTraffic(); };
  // The closure takes no argument, so callers of this slot get the default, Orders::reload.
  f.afterPlanChange = [&actions] { actions.afterPlanChange(); };
}
