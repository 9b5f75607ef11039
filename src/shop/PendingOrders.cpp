/*
 * Cuts an order list down to at most two entries, the first awaiting payment and the first with
 * the watched trade number; pending() then searches only those.
 */
#include "shop/PendingOrders.h"

#include "shop/ShopRules.h"

PendingOrders PendingOrders::of(QList<Order> orders, const QString& watched) {
  PendingOrders made;
  bool pendingFound = false;
  // With no number to watch, this half counts as found, so the walk ends at the first pending
  // order.
  bool watchedFound = watched.isEmpty();
  // Read through const: a shared list is not copied to be walked.
  for (const Order& order : std::as_const(orders)) {
    if (pendingFound && watchedFound) break;
    const bool isPending = !pendingFound && ShopRules::awaitingPayment(order.status);
    const bool isWatched = !watchedFound && order.trade_no == watched;
    if (isPending) pendingFound = true;
    if (isWatched) watchedFound = true;
    if (isPending || isWatched) made.kept.append(order);
  }
  return made;
}

std::optional<Order> PendingOrders::pending() const {
  return ShopRules::firstAwaitingPayment(kept);
}
