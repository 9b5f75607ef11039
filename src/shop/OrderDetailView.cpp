/*
 * Shows one order, fetched by its trade number, and rebuilds its body from the stored state after
 * each change. The constructor draws the loading text and spawns follow(), which loads once and
 * then polls while the order is waiting. load() stores either the order or the error, calls
 * refresh(), and compares the old status with the new one; cancel() and the retry button go
 * through it too, so a status change is noticed in one place. The coroutines may still be waiting
 * when the widget goes, so they check that it is there before they touch its members again.
 */
#include "shop/OrderDetailView.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "richtext/HTML.h"
#include "shop/CashierPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "ui/controls/Busy.h"
#include "ui/controls/Chip.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/page/EmptyCard.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct Row {
  QString key;
  QString value;
  Paint::Color color;
  bool bold = false;
  double size = 13;
};

// The rows under the header, in their order; absent amounts and those below
// one cent are left out.
QList<Row> rowsOf(const Order& order) {
  QList<Row> rows;
  rows.append({L::translate("订单编号"), order.trade_no, Theme::text});
  rows.append(
      {L::translate("创建时间"), Format::dateTime(order.created_at.value_or(0)), Theme::text});
  const QString label = order.period_label.value_or(QString());
  if (!label.isEmpty()) rows.append({L::translate("付款周期"), L::translate(label), Theme::text});
  // An absent amount counts as 0 and fails the test, which is what makes the dereferences below
  // valid.
  const auto positive = [](const std::optional<qint64>& cents) { return cents.value_or(0) >= 1; };
  if (positive(order.discount))
    rows.append({L::translate("优惠抵扣"), ShopRules::deduction(*order.discount), Theme::good});
  if (positive(order.balance))
    rows.append({L::translate("余额抵扣"), ShopRules::deduction(*order.balance), Theme::good});
  if (positive(order.surplus))
    rows.append({L::translate("旧套餐折抵"), ShopRules::deduction(*order.surplus), Theme::good});
  if (positive(order.handling))
    rows.append({L::translate("手续费"), Format::money(*order.handling), Theme::text});
  if (positive(order.refund))
    rows.append({L::translate("已退款"), Format::money(*order.refund), Theme::text});
  // A closed order ends without a total row; for the others the key says whether the total is
  // still owed or was paid.
  if (!ShopRules::closed(order.status)) {
    const QString key =
        ShopRules::awaitingPayment(order.status) ? L::translate("待支付") : L::translate("实付");
    rows.append({key, Format::money(order.total.value_or(0)), Theme::text, true, 14});
  }
  return rows;
}

}  // namespace

OrderDetailView::OrderDetailView(AppModel& m, QString tradeNo, bool dialog,
                                 std::function<void()> closed, QWidget* parent)
    : QWidget(parent),
      m_(m),
      tradeNo_(std::move(tradeNo)),
      dialog_(dialog),
      closed_(std::move(closed)) {
  auto* column = new QVBoxLayout(this);
  const int inset = dialog_ ? 24 : 0;
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  if (dialog_) {
    // Kept so that the handler below can tell this dialog from a later one in the slot.
    id_ = openDialogId(m_);
    column->addWidget(new ShopDialogHeader(m_, L::translate("订单详情"), true));
    // The dialog has gone as soon as the slot holds another one or none.
    connect(&m_, &AppModel::dialogChanged, this, [this] {
      if (!m_.dialog() || m_.dialog()->id != id_) fireClosed();
    });
  }
  auto* body = new QWidget;
  body_ = ShopParts::stack(body);
  column->addWidget(body);
  refresh();
  Tasks::spawn(follow());
}

OrderDetailView::~OrderDetailView() {
  // Covers a view that goes without dialogChanged having reported it; if the callback has already
  // run, gone_ makes this a no-op.
  fireClosed();
}

void OrderDetailView::fireClosed() {
  if (gone_) return;
  // Set before the callback runs, so that a nested call, for instance from the destructor, returns
  // at once. It also tells follow() to stop.
  gone_ = true;
  if (closed_) {
    // Once: the callback may not outlive this call.
    std::function<void()> closed = std::move(closed_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    closed_ = nullptr;
    closed();
  }
}

// --- Presentation -------------------------------------------------------------------------------

void OrderDetailView::refresh() {
  ShopParts::clear(body_);
  // The old pointers lead into the body just cleared, and content() appends to rows; without the
  // reset, rows would pile up with every redraw.
  parts_ = Parts{};
  if (order_) {
    body_->addWidget(content(*order_));
  } else if (error_) {
    auto* card = ShopParts::failedCard(L::translate("订单加载失败"), *error_,
                                       [this] { Tasks::spawn(load()); });
    parts_.empty = card;
    parts_.retry = card->actionButton();
    body_->addWidget(card);
  } else {
    parts_.empty =
        ShopParts::text(L::translate("正在加载订单…"), 12, QFont::Normal, Theme::secondary);
    body_->addWidget(parts_.empty);
  }
}

// Builds the widgets for one order and fills parts_ along the way, so it relies on refresh()
// having reset them first.
QWidget* OrderDetailView::content(const Order& order) {
  const bool unpaid = ShopRules::awaitingPayment(order.status);
  auto* box = new QWidget;
  auto* column = ShopParts::stack(box);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 16);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addWidget(new Chip(ShopRules::statusText(order), ShopRules::statusColor(order.status)), 0,
                  Qt::AlignLeft);
  left->addSpacing(10);
  auto* title = ShopParts::text(HTML::plain(order.title()), 15, QFont::DemiBold, Theme::text, true);
  left->addWidget(title);
  if (order.status == 1) {
    parts_.activatingNote = true;
    left->addWidget(ShopParts::text(L::translate("付款已收到，正在开通套餐…"), 12, QFont::Normal,
                                    Theme::secondary, true));
  }
  header->addLayout(left, 1);
  header->addSpacing(12);
  parts_.amountLabel = unpaid ? L::translate("应付金额") : L::translate("订单金额");
  // An unpaid order shows its total alone, an absent one as 0; any other, closed ones included,
  // shows what ShopRules::costWithBalance() returns.
  parts_.amount =
      Format::money(unpaid ? order.total.value_or(0) : ShopRules::costWithBalance(order));
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  right->addWidget(ShopParts::text(parts_.amountLabel, 12, QFont::Normal, Theme::secondary), 0,
                   Qt::AlignRight);
  right->addWidget(ShopParts::text(parts_.amount, 28, QFont::DemiBold, Theme::text), 0,
                   Qt::AlignRight);
  right->addStretch(1);
  header->addLayout(right);
  column->addLayout(header);
  column->addWidget(new ShopDivider(0, 14));

  for (const Row& row : rowsOf(order)) {
    column->addWidget(new KeyValueRow(row.key, row.value, row.color, row.bold, row.size));
    parts_.rows.append(row.key + u' ' + row.value);
  }

  if (unpaid) {
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 12, 0, 0);
    actions->setSpacing(10);
    parts_.cancel =
        new StyledButton(cancelling_ ? L::translate("正在取消…") : L::translate("取消订单"),
                         GhostButtonStyle{false}, [this] { Tasks::spawn(cancel()); });
    // Each redraw makes a new button, so a cancellation under way has to be marked on it again.
    Busy::set(parts_.cancel, cancelling_);
    actions->addWidget(parts_.cancel);
    actions->addStretch(1);
    parts_.pay = new StyledButton(L::translate("继续支付"), DialogPrimaryStyle{42, 140, false},
                                  [this] { continuePay(); });
    actions->addWidget(parts_.pay);
    column->addLayout(actions);
  }
  return box;
}

// --- Loading and following ----------------------------------------------------------------------

QCoro::Task<> OrderDetailView::follow() {
  QPointer<OrderDetailView> self(this);
  Clock& clock = m_.clock();
  co_await load();
  // With 180 rounds of 10000 ms the polling gives up after 1800 s of sleep, half an hour, plus the
  // time the loads take.
  for (int reload = 0; reload < kReloads; ++reload) {
    // Without an order after the first load the polling ends here. A later load that fails leaves
    // the old order_ in place, so the polling goes on.
    if (!self || self->gone_ || !self->order_ || !ShopRules::waiting(self->order_->status))
      co_return;
    co_await clock.sleep(kReloadMs);
    // The view may have gone, or its dialog closed, during the sleep; checking again avoids one
    // more request for nobody.
    if (!self || self->gone_) co_return;
    co_await self->load();
  }
}

QCoro::Task<> OrderDetailView::load() {
  // Copied before the request, because the reply overwrites order_ and the comparison at the end
  // needs the old status.
  const std::optional<Order> previous = order_;
  // A failure of kind "auth" closes the dialog and ends the sign-in; as a
  // page's body the view has no identity in the slot, and nothing closes.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn};
  DialogCall::Reply<OrderDetailView, Order> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.order(tradeNo_), kRules);
  if (!reply.view() || !reply.model()) co_return;
  if (reply.value) {
    order_ = std::move(reply.value);
    error_.reset();
  } else if (reply.error) {
    // Also while an order is shown, where it stays hidden.
    error_ = reply.error;
  } else {
    // Neither an order nor an error: what is on screen stays as it is.
    co_return;
  }
  refresh();
  // The first order loaded has nothing to be compared with, so opening one that is already paid
  // starts no follow-up. After a failed reload order_ still equals previous, and the checks below
  // find no change.
  if (!previous || !order_) co_return;
  const std::optional<qint64> before = previous->status;
  const std::optional<qint64> now = order_->status;
  // Only the step from unpaid to paid counts: the next poll finds the order paid both before and
  // now, and does not start the follow-up again.
  if (!ShopRules::paid(before) && ShopRules::paid(now) && !ShopRules::isTopUp(*order_)) {
    ShopActions::of(m_).afterPlanChange();
  }
  // An absent status counts as 0, so going from absent to 0 is no change, while 0 to 1 marks the
  // list stale.
  if (before.value_or(0) != now.value_or(0)) m_.markStale({ShopKeys::orders()});
}

QCoro::Task<> OrderDetailView::cancel() {
  // Together with the flag set next, this keeps a second click from sending another request while
  // the first is under way.
  if (cancelling_) co_return;
  cancelling_ = true;
  refresh();
  QPointer<OrderDetailView> self(this);
  const bool cancelled = co_await ShopActions::of(m_).cancelOrder(tradeNo_);
  if (!self) co_return;
  // The new status, which marks the cached orders stale once more.
  if (cancelled) co_await load();
  if (!self) co_return;
  // Cleared only after the reload, so the button stays busy until the new status is known. If the
  // order still awaits payment, the redraw brings the button back ready for another try.
  cancelling_ = false;
  refresh();
}

void OrderDetailView::continuePay() {
  const std::function<QWidget*()> cashier = CashierPage::factory(m_, tradeNo_, false, -1);
  // Over the list, the dialog is closed before the cashier is pushed; as a page's body, the
  // cashier takes the detail page's place instead of going on top of it.
  if (dialog_) {
    closeOwnDialog(m_, id_);
    m_.push(cashier);
  } else {
    m_.replace(cashier);
  }
}
