/*
 * Shows the payment of one order and follows it until it is paid or closed. load() reads the order
 * and its payment methods, refresh() rebuilds the card from the members, and pay() asks for a
 * checkout that either settles at once or opens a web page. After the latter, waitLoop() asks for
 * the outcome at intervals, and the user can ask too through poll(). An outcome leads to done() or
 * showClosed(), which leave this page. Page and sign-in can both change during a wait, so the
 * coroutines hold a QPointer and compare the sign-in generation before they show a result.
 */
#include "shop/CashierPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "richtext/HTML.h"
#include "shop/OrderDetailPage.h"
#include "shop/OrdersPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "shop/ShopSubPage.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/Chip.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/layout/FlowLayout.h"
#include "ui/page/EmptyCard.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/Forms.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

CashierPage::CashierPage(AppModel& m, QString tradeNo, AutoPay autoPay, qint64 method,
                         QWidget* parent)
    : QWidget(parent),
      m_(m),
      tradeNo_(std::move(tradeNo)),
      autoPay_(std::move(autoPay)),
      method_(method) {
  auto* content = new QWidget;
  body_ = ShopParts::stack(content);
  auto* frame = ShopParts::stack(this);
  frame->addWidget(new ShopSubPage(m_, L::translate("支付订单"),
                                   L::translate("完成付款后会自动更新套餐与节点"), nullptr,
                                   content));
  // With neither order_ nor loadError_ set, this shows the loading card. load() replaces it when
  // its answer is in.
  refresh();
  Tasks::spawn(load());
}

std::function<QWidget*()> CashierPage::factory(AppModel& m, const QString& tradeNo, bool autoPay,
                                               qint64 method) {
  AppModel* model = &m;
  // The flag is shared by all pages this factory builds. The first one to pay by itself clears it,
  // so a page built again later does not start another checkout.
  const AutoPay once = std::make_shared<bool>(autoPay);
  return [model, tradeNo, once, method]() -> QWidget* {
    return new CashierPage(*model, tradeNo, once, method);
  };
}

// --- State and texts ----------------------------------------------------------------------------

bool CashierPage::isFree() const {
  // An order without a total is not free, as an empty optional never equals 0. A true result also
  // means order_ is set, which note() relies on when it reads the balance.
  return order_ && order_->total == 0;
}

bool CashierPage::isTopUp() const {
  return order_ && ShopRules::isTopUp(*order_);
}

QString CashierPage::payTitle() const {
  const qint64 total = order_ ? order_->total.value_or(0) : 0;
  if (paying_) return isFree() ? L::translate("正在支付…") : L::translate("正在打开支付…");
  if (isFree()) return L::translate("确认余额支付");
  if (launched_) return L::translate("重新打开支付 ") + Format::money(total);
  return L::translate("去支付 ") + Format::money(total);
}

QString CashierPage::note() const {
  if (isFree()) {
    return L::format("确认后将从账户余额扣除 %s，套餐立即开通，无需跳转支付页面。",
                     Format::money(order_->balance.value_or(0)));
  }
  // Tested before launched_, because pay() raises both together. launched_ stays up when the
  // waiting ends, and the sentence about the browser shows from then on.
  if (polling_) {
    return isTopUp() ? L::translate("正在等待支付结果，付款后余额会自动到账。")
                     : L::translate("正在等待支付结果，完成付款后会自动更新套餐与节点。");
  }
  if (launched_) return L::translate("已在浏览器中打开支付页面，付款后回到这里即可。");
  return L::translate("点击“去支付”将在浏览器中打开支付页面。");
}

QString CashierPage::chipText() const {
  if (isFree()) return L::translate("确认支付");
  if (launched_) return L::translate("等待付款结果");
  return L::translate("等待付款");
}

void CashierPage::chooseMethod(qint64 id) {
  method_ = id;
  refresh();
}

// --- Presentation -------------------------------------------------------------------------------

QList<QWidget*> CashierPage::controls() const {
  // refresh() matches old and new controls by their index here, so the order must stay fixed.
  // Controls the card lacks remain as null entries: with two tiles, pay is 2, check 3, back 4,
  // cancel 5 and retry 6, whether or not they exist.
  QList<QWidget*> list(parts_.methods.begin(), parts_.methods.end());
  list << parts_.pay << parts_.check << parts_.backToOrders << parts_.cancel << parts_.retry;
  return list;
}

void CashierPage::refresh() {
  // The card is built anew on every change: the control that had the focus
  // hands it to the one in its place, so a keyboard user stays where they
  // were (on the method just chosen, on the pay button). The new card shows
  // and takes the focus before the old one hides: hiding the focused
  // control first would send the focus to the sidebar meanwhile.
  QWidget* focus = QApplication::focusWidget();
  // Read before parts_ is reset, since controls() lists its members. The result is -1 when the
  // focus is outside this card, and the rebuild then leaves it alone.
  const qsizetype focused = focus ? controls().indexOf(focus) : -1;
  // A spare layout without a parent takes over the items only: the old widgets keep their parent
  // and stay alive until the clear() at the end.
  auto* old = new QVBoxLayout;
  while (QLayoutItem* item = body_->takeAt(0)) old->addItem(item);
  parts_ = Parts{};
  rebuild();
  if (focused >= 0) {
    const QList<QWidget*> now = controls();
    // Retry on a card without tiles has index 4. If the order then loads, again without tiles,
    // that entry is null and the focus goes to the pay button, provided it is enabled.
    QWidget* heir = focused < now.size() ? now[focused] : nullptr;
    if (!heir || !heir->isEnabled())
      heir = parts_.pay && parts_.pay->isEnabled() ? parts_.pay : nullptr;
    if (heir) {
      // A new widget is still hidden, and setFocus() would not take effect until it is shown. The
      // loop shows it and its parents upwards, ending at the first visible one or at this page.
      for (QWidget* w = heir; w && !w->isVisible() && w != this; w = w->parentWidget()) w->show();
      heir->setFocus(Qt::OtherFocusReason);
    }
  }
  ShopParts::clear(old);
  delete old;
}

void CashierPage::rebuild() {
  // A loaded order goes before a load error: when a later load() fails, the card keeps showing the
  // order it has.
  if (order_) {
    body_->addWidget(orderCard());
  } else if (loadError_) {
    auto* card = ShopParts::failedCard(L::translate("订单加载失败"), *loadError_,
                                       [this] { Tasks::spawn(load()); });
    parts_.empty = card;
    parts_.retry = card->actionButton();
    body_->addWidget(card);
  } else {
    parts_.empty = new EmptyCard(QStringLiteral("doc.text"), L::translate("正在加载订单…"),
                                 L::translate("请稍候。"));
    body_->addWidget(parts_.empty);
  }
  body_->addStretch(1);
}

void CashierPage::addRow(QVBoxLayout* column, const QString& key, const QString& value, bool good) {
  column->addWidget(new KeyValueRow(
      key, value, good ? Paint::Color(Theme::good) : Paint::Color(Theme::text), false, 13));
  parts_.rows.append(key + u' ' + value);
}

QWidget* CashierPage::orderCard() {
  const Order& order = *order_;
  const bool free = isFree();
  auto* box = new QWidget;
  auto* column = ShopParts::stack(box);

  auto* header = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(new Chip(chipText(), Theme::link), 0, Qt::AlignLeft);
  left->addWidget(
      ShopParts::text(HTML::plain(order.title()), 15, QFont::DemiBold, Theme::text, true));
  header->addLayout(left, 1);
  header->addSpacing(12);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  const QString amountLabel = free ? L::translate("余额支付") : L::translate("待支付金额");
  // The total of a free order is 0, so the amount shown is the balance that pays for it.
  const QString amount = Format::money(free ? order.balance.value_or(0) : order.total.value_or(0));
  right->addWidget(ShopParts::text(amountLabel, 12, QFont::Normal, Theme::secondary), 0,
                   Qt::AlignRight);
  right->addWidget(ShopParts::text(amount, 30, QFont::DemiBold, Theme::text), 0, Qt::AlignRight);
  header->addLayout(right);
  column->addLayout(header);
  column->addWidget(new ShopDivider(16, 16));

  // A single method leaves nothing to choose, so it gets no tile; the row for the payment method
  // below still names it.
  if (!free && methods_ && methods_->size() >= 2) {
    column->addWidget(Forms::padded(
        ShopParts::text(L::translate("支付方式"), 12, QFont::Normal, Theme::secondary), 0, 8));
    auto* tiles = new QWidget;
    auto* flow = new FlowLayout(10, tiles);
    for (const PayMethod& method : *methods_) {
      const qint64 id = method.id;
      auto* tile = new SelectTile(
          method_ == id, 0, [this, id] { chooseMethod(id); },
          ShopParts::text(method.label(), 13, QFont::Medium, Theme::text));
      flow->addWidget(tile);
      parts_.methods.append(tile);
    }
    column->addWidget(Forms::padded(tiles, 0, 14));
  }

  // This general text stays when the methods are not loaded, when none has the chosen id, or when
  // the chosen one has no name.
  QString payment = L::translate("在线支付");
  if (free) {
    payment = L::translate("余额支付");
  } else if (methods_) {
    for (const PayMethod& method : *methods_) {
      if (method.id == method_ && method.name) payment = *method.name;
    }
  }
  addRow(column, L::translate("付款方式"), payment);
  if (isTopUp()) {
    const qint64 bonus = order.bonus.value_or(0);
    QString text = Format::money(ShopRules::credited(order));
    if (bonus >= 1) text += L::format("（含赠送 %s）", Format::money(bonus));
    addRow(column, L::translate("到账金额"), text);
  }
  addRow(column, L::translate("订单编号"), order.trade_no);
  addRow(column, L::translate("创建时间"), Format::dateTime(order.created_at.value_or(0)));
  // Left out for a free order, where the same balance is already the large amount at the top.
  if (order.balance.value_or(0) >= 1 && !free) {
    addRow(column, L::translate("余额抵扣"), ShopRules::deduction(*order.balance), true);
  }

  column->addWidget(new ShopDivider(6, 14));
  column->addWidget(ShopParts::text(note(), 12, QFont::Normal, Theme::secondary, true));
  column->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  parts_.pay = new StyledButton(payTitle(), DialogPrimaryStyle{42, 0, true},
                                [this] { Tasks::spawn(pay()); });
  // Paying from the balance needs no method. Otherwise the button waits for an id of 1 or more,
  // from the caller, from load() or from a tile.
  parts_.pay->setEnabled(free || method_ >= 1);
  Busy::set(parts_.pay, paying_);
  // The amount it pays, as the card shows it above; its own label may not say.
  Accessibility::describe(parts_.pay, amountLabel + QLatin1Char(' ') + amount);
  buttons->addWidget(parts_.pay, 1);
  if (launched_ && !free) {
    parts_.check = new StyledButton(L::translate("我已支付，查询状态"), ShopSecondaryStyle{42},
                                    [this] { Tasks::spawn(poll(true)); });
    buttons->addWidget(parts_.check, 1);
  }
  column->addLayout(buttons);
  column->addSpacing(14);

  auto* links = new QHBoxLayout;
  AppModel* model = &m_;
  parts_.backToOrders = new StyledButton(L::translate("返回订单"), TextButtonStyle{Theme::link},
                                         [model] { model->replace(OrdersPage::factory(*model)); });
  parts_.cancel = new StyledButton(L::translate("取消订单"), TextButtonStyle{Theme::link},
                                   [this] { cancelOrder(); });
  links->addWidget(parts_.backToOrders);
  links->addStretch(1);
  links->addWidget(parts_.cancel);
  column->addLayout(links);

  return ShopParts::centeredCard(box, 560, 24, 22);
}

// --- Loading and paying --------------------------------------------------------------------------

QCoro::Task<> CashierPage::load() {
  QPointer<CashierPage> self(this);
  const quint64 generation = m_.signInGeneration();
  std::exception_ptr failure;
  try {
    Order loaded = co_await m_.core.order(tradeNo_);
    if (!self) co_return;
    // Stored before the methods are read: if that second call fails, the order is still shown and
    // no load error is set.
    order_ = loaded;
    if (!methods_) {
      std::optional<QList<PayMethod>> list = co_await m_.core.live(CoreClient::payMethods());
      if (!self) co_return;
      // No answer is kept as an empty list, so that methods_ is set for the test below and a
      // further load() does not ask again.
      methods_ = list.value_or(QList<PayMethod>());
    }
    if (method_ < 1 && !methods_->isEmpty()) method_ = methods_->first().id;
    loadError_.reset();
  } catch (...) {
    // Kept until after the block, so that a failure also passes the check of page and sign-in
    // before anything is done with it.
    failure = std::current_exception();
  }
  if (!self || m_.signInGeneration() != generation) co_return;
  if (failure) {
    if (m_.endSignInOnAuth(failure, generation)) co_return;
    if (!order_) loadError_ = Tasks::errorText(failure);
  }
  refresh();
  if (!order_) co_return;

  const std::optional<qint64> status = order_->status;
  // A missing status counts like 0, and the page stays open for payment. Any other status leaves
  // it: a paid order through done(), the rest for the order details.
  if (status && *status != 0) {
    if (ShopRules::paid(status)) {
      done();
    } else {
      m_.replace(OrderDetailPage::factory(m_, tradeNo_));
    }
    co_return;
  }
  // An order paid from the balance waits for the user's word.
  if (*autoPay_ && order_->total.value_or(0) > 0 && method_ > 0 && !launched_) {
    *autoPay_ = false;
    co_await pay();
  }
}

QCoro::Task<> CashierPage::pay() {
  // A click can meet the automatic payment started by load(); the second call ends here, so one
  // checkout runs at a time.
  if (paying_) co_return;
  paying_ = true;
  refresh();
  QPointer<CashierPage> self(this);
  const quint64 generation = m_.signInGeneration();
  std::exception_ptr failure;
  CheckoutResult result;
  try {
    result = co_await m_.core.checkout(tradeNo_, method_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  paying_ = false;
  if (m_.signInGeneration() != generation) co_return;
  if (failure) {
    m_.showFailure(failure, generation);
  } else if (result.paid.value_or(false)) {
    done();
    co_return;
  } else {
    // Only a web address opens; the page waits for the payment either way.
    // The hint goes first, so that a browser that cannot be opened has the
    // last word.
    launched_ = true;
    polling_ = true;
    // Counting up retires the loop of an earlier attempt: if that one holds 1, the counter is now
    // 2 and its next test ends it.
    const int loop = ++pollGeneration_;
    m_.show(L::translate("完成付款后回到这里，将自动查询结果"));
    m_.open(result.url);
    Tasks::spawn(waitLoop(loop));
  }
  // Reached after a failure too, so that the button leaves its busy state and the user can try
  // again.
  refresh();
}

// Bound to one value of pollGeneration: paying again starts a new loop with a
// fresh count, and this one ends at its next test.
QCoro::Task<> CashierPage::waitLoop(int generation) {
  if (generation < 1) co_return;
  QPointer<CashierPage> self(this);
  const quint64 signIn = m_.signInGeneration();
  // The test of self comes first, as the others read the page's members. Each wait in the loop is
  // followed by this test.
  const auto ended = [&] {
    return !self || self->pollGeneration_ != generation || !self->polling_ ||
           self->m_.signInGeneration() != signIn;
  };
  Clock& clock = m_.clock();
  // The pause comes before the question, so the first one goes out kCheckMs after the start, and
  // at most kChecks are sent.
  for (int check = 0; check < kChecks; ++check) {
    co_await clock.sleep(kCheckMs);
    if (ended()) co_return;
    std::optional<OrderStatus> answer;
    try {
      answer = co_await m_.core.orderStatus(tradeNo_);
    } catch (...) {
      // The next check follows; kind "auth" included.
    }
    // The user's own query may have finished the matter while this answer was under way. done()
    // has then lowered polling_, and this test keeps it from running twice.
    if (ended()) co_return;
    const std::optional<qint64> status = answer ? answer->status : std::nullopt;
    if (ShopRules::paid(status)) {
      done();
      co_return;
    }
    if (ShopRules::closed(status)) {
      showClosed();
      co_return;
    }
  }
  if (ended()) co_return;
  // The checks are used up without an outcome. The page stays, and the button for asking by hand
  // remains as launched_ is still up.
  polling_ = false;
  refresh();
}

// Asks once, apart from the loop and its limit. Only a manual call reports a failure or a payment
// not yet received; an outcome is acted on in both cases.
QCoro::Task<> CashierPage::poll(bool manual) {
  QPointer<CashierPage> self(this);
  const quint64 generation = m_.signInGeneration();
  std::exception_ptr failure;
  OrderStatus answer;
  try {
    answer = co_await m_.core.orderStatus(tradeNo_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || m_.signInGeneration() != generation) co_return;
  if (failure) {
    // Also kind "auth" is only reported here.
    if (manual) m_.show(Tasks::errorText(failure));
    co_return;
  }
  if (ShopRules::paid(answer.status)) {
    done();
  } else if (ShopRules::closed(answer.status)) {
    showClosed();
  } else if (manual) {
    m_.show(L::translate("尚未收到付款结果，请稍后再查询"));
  }
}

void CashierPage::showClosed() {
  // Ends waitLoop() at its next test, so the closing is not announced a second time.
  polling_ = false;
  m_.closeDialog(cancelDialog_);
  m_.show(L::translate("此订单已关闭"));
  m_.replace(OrderDetailPage::factory(m_, tradeNo_));
}

void CashierPage::done() {
  polling_ = false;
  // A confirmation to cancel what is now paid would only fail, or worse.
  m_.closeDialog(cancelDialog_);
  if (isTopUp()) {
    m_.show(L::translate("充值成功，余额已更新"));
    // A top-up changes only the balance, so reading the account is enough; a paid plan goes
    // through afterPlanChange() instead.
    m_.loadAccount();
  } else {
    m_.show(L::translate("支付成功，正在同步套餐与节点"));
    // The order list below reads the orders, and keeps and announces them
    // for the pending order as well.
    ShopActions::of(m_).afterPlanChange(ShopActions::Orders::readByCaller);
  }
  m_.forget({ShopKeys::orders()});
  // The order list over the account page, and the account page not built on
  // the way: its own read of the orders would go out beside the list's.
  m_.navigate(Page::account, OrdersPage::factory(m_));
}

// --- Cancelling ----------------------------------------------------------------------------------

void CashierPage::cancelOrder() {
  // The action gets guarded pointers and a copy of the number, not this page: if the page goes
  // while the dialog is open, the order can still be cancelled through the model.
  QPointer<CashierPage> page(this);
  QPointer<AppModel> model(&m_);
  const QString tradeNo = tradeNo_;
  cancelDialog_ = ShopConfirmDialog::open(m_, L::translate("取消这笔订单？"),
                                          L::translate("取消后将无法继续支付此订单，已抵扣的账户余额会自动退回。"),
                                          L::translate("确认取消"),
                                          [page, model, tradeNo] { return cancelAction(page, model, tradeNo); });
}

// Throws so that the dialog shows the failure; the wait stays stopped then.
QCoro::Task<> CashierPage::cancelAction(QPointer<CashierPage> page, QPointer<AppModel> model,
                                        QString tradeNo) {
  if (!model) co_return;
  if (page) {
    // Stopped before the request goes out. Otherwise waitLoop() could find the order closed by
    // this very call and run showClosed() beside the steps below.
    page->polling_ = false;
    page->refresh();
  }
  const quint64 generation = model->signInGeneration();
  co_await model->core.cancelOrder(tradeNo);
  // The model is tested again after the wait, and an answer that belongs to an earlier sign-in
  // changes nothing in the present one.
  if (!model || model->signInGeneration() != generation) co_return;
  model->markStale({ShopKeys::orders()});
  // Cancelling returns the balance that was deducted, so the account is read again.
  model->loadAccount();
  // Only this page makes way for the details: another page on top stays.
  if (page) model->replace(OrderDetailPage::factory(*model, tradeNo));
}
