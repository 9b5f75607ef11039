#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;

// What the home screen, the account page and the shop, order, traffic and
// gift-card pages share about plans and orders: the renewal entry, the
// traffic reset, the unpaid order they point to, keeping the cached order
// list current and the follow-up after any change of plan.
//
// One per model, a child of it (see of()). What it knows lives in the model's
// page cache ("orders", "plans", and the plan-change count under
// "planChange"), which the end of a sign-in empties; its only state of its own
// is which view the pending-order watch follows.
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
  // each list stored; failures are silent. Nothing outside main.
  void refreshPendingOrder(bool force);
  // An order paid in the browser after the cashier was left would go on
  // being offered for payment until the list's 300 s are up. So while an
  // order awaits payment and `view` (the home screen's banner, the account
  // page's orders tile) is on screen, the order's own status is read every
  // 10 s, at most 180 times, and the list once when that status moves. When
  // the order turns up paid the account is reloaded; a plan order runs the
  // plan-change follow-up, as the cashier does. The watch stops while the
  // window is minimised, closed to the tray or unexposed, and checks at once
  // when it is back. One watch at a time: the newest view takes it over, and
  // asking again for the view being watched changes nothing, nor for a view
  // whose 180 checks have run out (a view built anew starts afresh).
  void watchPendingOrder(QWidget* view);
  // After anything that may change plan, traffic or expiry: marks the shop's
  // cache stale, reloads account and orders, and refreshes the nodes 4 s and
  // again 11 s later unless a newer plan change or the end of the sign-in
  // intervenes. A caller that shows the order list next lets that list read
  // the orders (Orders::readByCaller): the two reads would go out together.
  enum class Orders { reload, readByCaller };
  void afterPlanChange(Orders orders = Orders::reload);
  // Cancels an order without asking, as the order cards and the details do:
  // marks the cached orders stale, says so and reloads the account. A failure
  // is a toast, kind "auth" too. True when the order was cancelled.
  QCoro::Task<bool> cancelOrder(QString tradeNo);

 private:
  explicit ShopActions(AppModel& m);

  QCoro::Task<> renewTask();
  QCoro::Task<> resetTrafficTask();
  QCoro::Task<> refreshTask(bool force);
  QCoro::Task<> pendingWatch(int watch, QPointer<QWidget> view, bool atOnce);
  void startWatch(bool atOnce);
  // The window came on screen or left it.
  void followWindow();
  bool onScreen(const QWidget* view) const;
  // The order of that trade number has turned up paid: the account and, for
  // a plan, the nodes follow.
  void settlePaidElsewhere(const QString& tradeNo);
  QCoro::Task<> followUp(qint64 change);
  // The confirmed reset order; throws so that the dialog shows the failure.
  static QCoro::Task<> placeReset(QPointer<ShopActions> self, qint64 planID);

  AppModel& m_;
  // The pending-order watch: its number, the view it follows, whether it
  // runs, the checks made for that view, and the view whose checks have all
  // been made.
  int watch_ = 0;
  QPointer<QWidget> watchedBy_;
  bool watching_ = false;
  int checks_ = 0;
  QPointer<QWidget> spentOn_;
};
