#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class AppModel;

// What the home screen, the account page and the shop, order, traffic and
// gift-card pages share about plans and orders: the renewal entry, the
// traffic reset, the unpaid order they point to, keeping the cached order
// list current and the follow-up after any change of plan.
//
// One per model, a child of it (see of()). It keeps no state of its own: what
// it knows lives in the model's page cache ("orders", "plans", and the
// plan-change count under "planChange"), which the end of a sign-in empties.
// The asynchronous actions start tasks and return at once; each task drops
// its answers when the sign-in they were started in has ended.
class ShopActions : public QObject {
  Q_OBJECT

 public:
  // The actions of this model, made on first use.
  static ShopActions& of(AppModel& m);

  // The first order of the cached list that awaits payment; no request.
  std::optional<Order> pendingOrder() const;
  // Whether the plan box, the account page and the traffic page offer a reset.
  bool canResetTraffic() const;

  // Opens the checkout of the current plan when it can be renewed, else the
  // store. With renewal switched off for the account, the store at once.
  void renew();
  // Asks for confirmation of a traffic reset at the current plan's price (or
  // for free while more than one reset cycle of validity is left), then
  // places the order: a direct reset, or the cashier for its payment.
  void resetTraffic();
  // Keeps the cached order list fresh (300 s unless forced) and announces
  // each list stored; failures are silent.
  void refreshPendingOrder(bool force);
  // After anything that may change plan, traffic or expiry: marks the shop's
  // cache stale, reloads account and orders, and refreshes the nodes 4 s and
  // again 11 s later unless a newer plan change or the end of the sign-in
  // intervenes.
  void afterPlanChange();
  // Cancels an order without asking, as the order cards and the details do:
  // marks the cached orders stale, says so and reloads the account. A failure
  // is a toast, kind "auth" too. True when the order was cancelled.
  QCoro::Task<bool> cancelOrder(QString tradeNo);

 private:
  explicit ShopActions(AppModel& m);

  QCoro::Task<> renewTask();
  QCoro::Task<> resetTrafficTask();
  QCoro::Task<> refreshTask(bool force);
  QCoro::Task<> followUp(qint64 change);
  // The confirmed reset order; throws so that the dialog shows the failure.
  static QCoro::Task<> placeReset(QPointer<ShopActions> self, qint64 planID);

  AppModel& m_;
};
