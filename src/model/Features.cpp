/*
 * Reports which slots hold no function, by testing them one after another and collecting the names
 * of the empty ones.
 */
#include "model/Features.h"

QStringList Features::unfilled() const {
  QStringList names;
  const auto check = [&names](bool filled, const char* name) {
    if (!filled) names.append(QString::fromLatin1(name));
  };
  // The names are written out by hand: a slot added to Features needs its own line here, or it
  // goes unreported when left empty. The explicit bool() is required, as std::function does not
  // convert to a bool parameter by itself. The result keeps the order of these calls: with just
  // renew and authView empty it is authView, renew.
  check(bool(onNeedWindow), "onNeedWindow");
  check(bool(makeConfirmDialog), "makeConfirmDialog");
  check(bool(makeUpdateDialog), "makeUpdateDialog");
  check(bool(raiseSupportChat), "raiseSupportChat");
  check(bool(openSupportChat), "openSupportChat");
  check(bool(ticketListView), "ticketListView");
  check(bool(authView), "authView");
  check(bool(storePage), "storePage");
  check(bool(accountPage), "accountPage");
  check(bool(activityPage), "activityPage");
  check(bool(settingsPage), "settingsPage");
  check(bool(noticesPage), "noticesPage");
  check(bool(trafficPage), "trafficPage");
  check(bool(ordersPage), "ordersPage");
  check(bool(balancePage), "balancePage");
  check(bool(invitePage), "invitePage");
  check(bool(cashierPage), "cashierPage");
  check(bool(openGiftCard), "openGiftCard");
  check(bool(pendingOrderBanner), "pendingOrderBanner");
  check(bool(pendingOrder), "pendingOrder");
  check(bool(refreshPendingOrder), "refreshPendingOrder");
  check(bool(watchPendingOrder), "watchPendingOrder");
  check(bool(canResetTraffic), "canResetTraffic");
  check(bool(renew), "renew");
  check(bool(resetTraffic), "resetTraffic");
  check(bool(afterPlanChange), "afterPlanChange");
  check(bool(refreshUnreadOnce), "refreshUnreadOnce");
  return names;
}
