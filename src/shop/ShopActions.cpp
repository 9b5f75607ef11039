#include "shop/ShopActions.h"

#include "base/Format.h"
#include "base/L.h"
#include "core/Heap.h"
#include "model/AppModel.h"
#include "model/PageKeys.h"
#include "model/Tasks.h"
#include "shop/CashierPage.h"
#include "shop/CheckoutPage.h"
#include "shop/OrdersPage.h"
#include "shop/PendingOrders.h"
#include "shop/ShopKeys.h"
#include "shop/ShopRules.h"
#include "ui/dialogs/ShopConfirmDialog.h"

namespace {

constexpr qint64 kFirstPassMs = 4000;
constexpr qint64 kSecondPassMs = 11000;

}  // namespace

ShopActions::ShopActions(AppModel& m) : QObject(&m), m_(m) {
  connect(&m_, &AppModel::windowShownChanged, this, &ShopActions::followWindow);
}

ShopActions& ShopActions::of(AppModel& m) {
  if (auto* actions = m.findChild<ShopActions*>(QString(), Qt::FindDirectChildrenOnly))
    return *actions;
  return *new ShopActions(m);
}

std::optional<Order> ShopActions::pendingOrder() const {
  if (const std::optional<QList<Order>> orders = m_.memo<QList<Order>>(ShopKeys::orders()))
    return ShopRules::firstAwaitingPayment(*orders);
  if (const std::optional<PendingOrders> kept = m_.memo<PendingOrders>(ShopKeys::orders()))
    return kept->pending();
  return std::nullopt;
}

bool ShopActions::canResetTraffic() const {
  return ShopRules::canResetTraffic(m_.account(), m_.memo<QList<StorePlan>>(ShopKeys::plans()));
}

// --- Renewal ------------------------------------------------------------------------------------

void ShopActions::renew() {
  const std::optional<Account>& account = m_.account();
  if (account && account->no_renew.value_or(false)) {
    m_.navigate(Page::store);
    return;
  }
  Tasks::spawn(renewTask());
}

QCoro::Task<> ShopActions::renewTask() {
  QPointer<ShopActions> self(this);
  const quint64 generation = m_.signInGeneration();
  std::optional<QList<StorePlan>> plans;
  try {
    plans = co_await m_.core.live(CoreClient::plans());
  } catch (...) {
    // Any failure leads to the store, where the user can choose.
  }
  if (!self || m_.signInGeneration() != generation) co_return;
  const std::optional<StorePlan> plan = plans ? ShopRules::renewablePlan(*plans) : std::nullopt;
  if (!plan) {
    m_.navigate(Page::store);
    co_return;
  }
  m_.setMemo(ShopKeys::plans(), *plans);
  m_.push(CheckoutPage::factory(m_, *plan));
}

// --- Traffic reset ------------------------------------------------------------------------------

void ShopActions::resetTraffic() {
  Tasks::spawn(resetTrafficTask());
}

QCoro::Task<> ShopActions::resetTrafficTask() {
  QPointer<ShopActions> self(this);
  const quint64 generation = m_.signInGeneration();
  std::optional<QList<StorePlan>> plans = m_.memo<QList<StorePlan>>(ShopKeys::plans());
  if (!plans) {
    std::exception_ptr error;
    try {
      plans = co_await m_.core.live(CoreClient::plans());
    } catch (...) {
      error = std::current_exception();
    }
    if (!self || m_.signInGeneration() != generation) co_return;
    // Also a failure of kind "auth" is only reported: nothing else of the
    // sign-in depends on this list.
    if (error) {
      m_.show(Tasks::errorText(error));
      co_return;
    }
  }
  const std::optional<StorePlan> plan = plans ? ShopRules::currentPlan(*plans) : std::nullopt;
  const std::optional<PlanPeriod> price = plan ? plan->resetPrice() : std::nullopt;
  if (!price) {
    m_.show(L::translate("当前套餐不支持重置流量"));
    co_return;
  }

  const int months = ShopRules::resetCycleMonths(plan->reset_method);
  const std::optional<Account>& account = m_.account();
  const qint64 expiresAt = account ? account->expired_at.value_or(0) : 0;
  const bool free = ShopRules::freeReset(months, expiresAt, m_.now());
  const QString message =
      free ? L::format(
                 "剩余有效期超过一个重置周期，本次可免费提前重置：已用流量清零，有效期扣除 %d "
                 "个月。",
                 months)
           : L::format("重置费用 %s，支付后本周期已用流量清零。", Format::money(price->amount));
  const QString confirm = free ? L::translate("免费重置") : L::translate("去支付");
  const qint64 planID = plan->id;
  ShopConfirmDialog::open(m_, L::translate("重置流量"), message, confirm,
                          [self, planID] { return placeReset(self, planID); });
}

QCoro::Task<> ShopActions::placeReset(QPointer<ShopActions> self, qint64 planID) {
  if (!self) co_return;
  AppModel& m = self->m_;
  const quint64 generation = m.signInGeneration();
  const OrderResult result =
      co_await m.core.placeOrder(planID, QStringLiteral("reset_price"), std::nullopt);
  if (!self || m.signInGeneration() != generation) co_return;
  m.markStale({ShopKeys::orders()});
  if (result.reset_direct.value_or(false)) {
    m.show(L::translate("流量已重置，正在同步节点"));
    self->afterPlanChange();
  } else if (result.trade_no) {
    m.push(CashierPage::factory(m, *result.trade_no, true, -1));
  }
}

// --- Pending order ------------------------------------------------------------------------------

void ShopActions::refreshPendingOrder(bool force) {
  // Outside main the cache belongs to nobody yet.
  if (m_.phase() != AppModel::Phase::main) return;
  Tasks::spawn(refreshTask(force));
}

void ShopActions::watchPendingOrder(QWidget* view) {
  if (!view || m_.phase() != AppModel::Phase::main || !pendingOrder()) return;
  if (spentOn_ == view) return;
  if (watchedBy_ == view) {
    // The view drawn again: a watch that stopped while it was off screen
    // goes on at once when it is back.
    if (!watching_ && onScreen(view)) startWatch(true);
    return;
  }
  watchedBy_ = view;
  checks_ = 0;
  startWatch(false);
}

bool ShopActions::onScreen(const QWidget* view) const {
  return view && view->isVisible() && m_.windowShown();
}

void ShopActions::startWatch(bool atOnce) {
  watching_ = true;
  Tasks::spawn(pendingWatch(++watch_, QPointer<QWidget>(watchedBy_), atOnce));
}

void ShopActions::followWindow() {
  if (!watchedBy_ || spentOn_ == watchedBy_) return;
  if (!m_.windowShown()) {
    // Minimised, closed to the tray or unexposed: the waiting check is dropped.
    if (watching_) {
      ++watch_;
      watching_ = false;
    }
    return;
  }
  if (!watching_ && m_.phase() == AppModel::Phase::main && pendingOrder() && onScreen(watchedBy_))
    startWatch(true);
}

QCoro::Task<> ShopActions::pendingWatch(int watch, QPointer<QWidget> view, bool atOnce) {
  QPointer<ShopActions> self(this);
  QPointer<AppModel> model(&m_);
  const quint64 generation = m_.signInGeneration();
  const auto stillOurs = [&] {
    return self && model && self->watch_ == watch && model->signInGeneration() == generation;
  };
  while (checks_ < OrdersPage::kReloads) {
    if (!atOnce) co_await m_.clock().sleep(OrdersPage::kReloadMs, this);
    atOnce = false;
    if (!stillOurs() || !onScreen(view)) break;
    const std::optional<Order> pending = pendingOrder();
    if (!pending) break;
    ++checks_;
    // The order's own status is a few bytes; the list can be thousands of
    // orders. The list is read once the status has moved.
    std::optional<qint64> status;
    try {
      status = (co_await m_.core.orderStatus(pending->trade_no)).status;
    } catch (...) {
      // A background check fails silently; the next one tries again.
    }
    if (!stillOurs()) break;
    if (!status || *status == pending->status.value_or(0)) continue;
    co_await refreshTask(true);
    if (!stillOurs()) break;
    settlePaidElsewhere(pending->trade_no);
  }
  if (!self || self->watch_ != watch) co_return;
  watching_ = false;
  if (checks_ >= OrdersPage::kReloads) spentOn_ = view;
}

void ShopActions::settlePaidElsewhere(const QString& tradeNo) {
  std::optional<QList<Order>> orders = m_.memo<QList<Order>>(ShopKeys::orders());
  if (!orders) {
    if (std::optional<PendingOrders> kept = m_.memo<PendingOrders>(ShopKeys::orders()))
      orders = std::move(kept->kept);
  }
  if (!orders) return;
  for (const Order& order : std::as_const(*orders)) {
    if (order.trade_no != tradeNo) continue;
    if (!ShopRules::paid(order.status)) return;
    if (ShopRules::isTopUp(order)) {
      m_.loadAccount();
    } else {
      afterPlanChange();
    }
    return;
  }
}

QCoro::Task<> ShopActions::refreshTask(bool force) {
  const QString key = ShopKeys::orders();
  const bool wholeList = m_.memo<QList<Order>>(key).has_value();
  // A list already cached is announced at once, so that views reading the
  // pending order redraw before anything is asked.
  if (wholeList || m_.memo<PendingOrders>(key)) m_.objectWillChange();
  PageLoadOptions options;
  options.authIsOrdinary = true;  // a background refresh never ends the sign-in
  options.announce = true;
  if (wholeList) {
    // The order list page keeps the whole list: it stays whole.
    co_await m_.loadPage<QList<Order>>(key, CoreClient::orders(), Freshness::orders(), force, {},
                                       options);
    co_return;
  }
  // The banner and the watch need one or two orders of the list: the rest is
  // freed on the worker that decoded it, and the heap gives it back.
  const std::optional<Order> watched = pendingOrder();
  std::function<PendingOrders(QList<Order>)> keep =
      [tradeNo = watched ? watched->trade_no : QString()](QList<Order> orders) {
        return PendingOrders::of(std::move(orders), tradeNo);
      };
  const PageLoad load = co_await m_.loadPage<QList<Order>, PendingOrders>(
      key, CoreClient::orders(), Freshness::orders(), force, {}, options, std::move(keep));
  if (!load.fresh) Heap::trimSoon();
}

// --- Cancelling ---------------------------------------------------------------------------------

QCoro::Task<bool> ShopActions::cancelOrder(QString tradeNo) {
  QPointer<ShopActions> self(this);
  const quint64 generation = m_.signInGeneration();
  std::exception_ptr failure;
  try {
    co_await m_.core.cancelOrder(tradeNo);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || m_.signInGeneration() != generation) co_return false;
  if (failure) {
    m_.show(Tasks::errorText(failure));
    co_return false;
  }
  m_.markStale({ShopKeys::orders()});
  m_.show(L::translate("订单已取消"));
  m_.loadAccount();
  co_return true;
}

// --- After a plan change ------------------------------------------------------------------------

void ShopActions::afterPlanChange(Orders orders) {
  const qint64 change = m_.memo<qint64>(ShopKeys::planChange()).value_or(0) + 1;
  m_.setMemo(ShopKeys::planChange(), change);
  m_.markStale({ShopKeys::orders(), ShopKeys::plans(), PageKeys::invite()});
  m_.loadAccount();
  if (orders == Orders::reload) refreshPendingOrder(true);
  Tasks::spawn(followUp(change));
}

// Two node refreshes, the second 11 s after the first has ended. A newer plan
// change owns the follow-up from then on; the count alone could meet its own
// number again after a new sign-in, hence the generation as well.
QCoro::Task<> ShopActions::followUp(qint64 change) {
  QPointer<ShopActions> self(this);
  QPointer<AppModel> model(&m_);
  const quint64 generation = m_.signInGeneration();
  const auto superseded = [&] {
    return !self || !model || model->signInGeneration() != generation ||
           model->phase() != AppModel::Phase::main ||
           model->memo<qint64>(ShopKeys::planChange()) != change;
  };
  for (const qint64 delay : {kFirstPassMs, kSecondPassMs}) {
    co_await m_.clock().sleep(delay, this);
    if (superseded()) co_return;
    try {
      NodeList nodes = co_await m_.core.updateNodes();
      if (self && model && model->signInGeneration() == generation) m_.setNodes(nodes);
    } catch (...) {
      // The account reload and the plans' removal still follow.
    }
    if (!self || !model || model->signInGeneration() != generation) co_return;
    m_.loadAccount();
    // The store page reloads its plans when their entry goes away.
    m_.forget({ShopKeys::plans()});
    m_.objectWillChange();
  }
}
