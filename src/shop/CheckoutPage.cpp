/*
 * Lets the user pick a period, a payment method and a coupon for one plan, and turns that choice
 * into an order. Every input handler stores its value in a member, and those that affect what is
 * shown call refresh(), which recomputes the charge and writes the state into widgets built
 * earlier. The requests are coroutines: after each wait they check that the page still exists
 * before they touch it. submit() decides whether a confirmation comes first, and place() sends the
 * order and picks the next page from the answer. busy_ spans the order request, so one page has at
 * most one order under way.
 */
#include "shop/CheckoutPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "richtext/HTML.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "shop/CashierPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopSubPage.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/layout/FlowLayout.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/paint/Card.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/Forms.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A heading of the payment card: 13-point semibold, 10 above its group.
// Under another group (the period tiles, the payment methods) it stands
// further from that group than from its own, 16 below it: at 6, as at the top
// of the card, it read as the last line of the tiles above it.
constexpr int kFirstHeadingTop = 6;
constexpr int kHeadingTop = 16;
constexpr int kHeadingBottom = 10;

QWidget* section(const QString& title, int top = kHeadingTop) {
  return Forms::padded(ShopParts::text(title, 13, QFont::DemiBold, Theme::text), top,
                       kHeadingBottom);
}

// The label of a tile: the translated period name over its price.
QWidget* periodLabel(const PlanPeriod& period) {
  auto* box = new QWidget;
  auto* column = ShopParts::stack(box);
  column->setSpacing(2);
  column->addWidget(ShopParts::text(L::translate(period.label.value_or(QString())), 12,
                                    QFont::Normal, Theme::secondary));
  column->addWidget(
      ShopParts::text(Format::money(period.amount), 15, QFont::DemiBold, Theme::text));
  return box;
}

}  // namespace

// The order of steps matters: the period is set and both columns are built before the first
// refresh(), which writes through the parts_ pointers without null checks. loadMethods() comes
// last because a QCoro task starts running at once, and its callback may need the finished
// widgets.
CheckoutPage::CheckoutPage(AppModel& m, StorePlan plan, QWidget* parent)
    : QWidget(parent), m_(m), plan_(std::move(plan)) {
  // A plan without a starting price leaves period_ empty; canOrder() is then false and place()
  // returns at once, until a tile is picked.
  if (const std::optional<PlanPeriod> first = plan_.fromPrice()) period_ = first->key;

  auto* columns = new QWidget;
  auto* layout = new WeightedColumns({1.0, 1.25}, {}, 16, 700, columns);
  layout->addWidget(Card::shopCard(planColumn(), 22, 20));
  layout->addWidget(Card::shopCard(payColumn(), 22, 20));

  auto* frame = ShopParts::stack(this);
  frame->addWidget(new ShopSubPage(m_, L::translate("确认订单"), QString(), nullptr, columns));

  // The balance is part of the charge, so an account update can change the amounts and whether a
  // payment method is needed.
  connect(&m_, &AppModel::accountChanged, this, &CheckoutPage::refresh);
  refresh();
  Tasks::spawn(loadMethods());
}

// The returned function owns a copy of the plan and can build a page more than once, each with
// fresh state. It keeps only a pointer to the model, which must outlive it.
std::function<QWidget*()> CheckoutPage::factory(AppModel& m, const StorePlan& plan) {
  AppModel* model = &m;
  return [model, plan]() -> QWidget* { return new CheckoutPage(*model, plan); };
}

// --- Presentation -------------------------------------------------------------------------------

QWidget* CheckoutPage::planColumn() {
  auto* box = new QWidget;
  auto* column = ShopParts::stack(box);
  column->addWidget(
      new HTMLInlineText(plan_.name.value_or(QString()), 18, QFont::DemiBold, Theme::text, 1));
  column->addSpacing(14);
  const QString content = plan_.content.value_or(QString());
  // The feature list is a fallback: it shows only when the content is missing or nothing but
  // whitespace.
  if (!content.trimmed().isEmpty()) {
    column->addWidget(new HTMLBlockView(m_, content, 12, Theme::secondary, 1.6, 0));
  } else {
    for (const QString& feature : plan_.features.value_or(QList<QString>())) {
      column->addWidget(
          Forms::padded(ShopParts::text(feature, 12, QFont::Normal, Theme::secondary, true), 0, 8));
    }
  }
  column->addStretch(1);
  return box;
}

// Tiles start unselected; refresh() marks the current one by comparing the key stored as a
// property on each with period_. The click handler captures its own copy of the key because it
// outlives the loop variable.
QWidget* CheckoutPage::periodTiles() {
  auto* tiles = new QWidget;
  auto* flow = new FlowLayout(10, tiles);
  for (const PlanPeriod& period : ShopRules::purchasablePeriods(plan_)) {
    const QString key = period.key;
    auto* tile = new SelectTile(
        false, 110, [this, key] { choosePeriod(key); }, periodLabel(period));
    tile->setProperty("periodKey", key);
    flow->addWidget(tile);
    parts_.periods.append(tile);
  }
  return tiles;
}

// Runs once, from the constructor. The amounts, the payable total and the order button start with
// empty texts, which refresh() fills in.
QWidget* CheckoutPage::payColumn() {
  auto* box = new QWidget;
  auto* column = ShopParts::stack(box);

  column->addWidget(section(L::translate("付款周期"), kFirstHeadingTop));
  column->addWidget(periodTiles());

  column->addWidget(section(L::translate("支付方式")));
  auto* methods = new QWidget;
  methodsBox_ = ShopParts::stack(methods);
  column->addWidget(methods);
  // methods_ is still unset here, so this puts the loading note in place.
  rebuildMethods();

  column->addWidget(section(L::translate("优惠码")));
  auto* couponRow = new QHBoxLayout;
  couponRow->setSpacing(8);
  parts_.couponField = new PlainField(L::translate("输入优惠码"), QString());
  parts_.couponField->setLabel(L::translate("优惠码"));
  connect(parts_.couponField, &FieldBox::textChanged, this, &CheckoutPage::setCouponCode);
  couponRow->addWidget(parts_.couponField, 1);
  parts_.useCoupon = new StyledButton(L::translate("使用"), GhostButtonStyle{false},
                                      [this] { Tasks::spawn(applyCoupon()); });
  couponRow->addWidget(parts_.useCoupon);
  // Return in the field applies the code, as "使用" does.
  connect(parts_.couponField->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { Tasks::spawn(applyCoupon()); });
  column->addLayout(couponRow);
  parts_.couponLabel = ShopParts::text(QString(), 12, QFont::Normal, Theme::danger, true);
  // Whether the code was taken is read out as the answer comes.
  Accessibility::setLive(parts_.couponLabel);
  // The padded wrapper is kept, not just the label, so that hiding it removes the gap above the
  // text as well. errorLine_ works the same way.
  couponLine_ = Forms::padded(parts_.couponLabel, 6, 0);
  column->addWidget(couponLine_);

  column->addWidget(new ShopDivider(16, 14));
  parts_.price = new KeyValueRow(L::translate("套餐金额"), QString(), Theme::text, false, 13);
  parts_.discount = new KeyValueRow(L::translate("优惠抵扣"), QString(), Theme::good, false, 13);
  parts_.balance = new KeyValueRow(L::translate("余额自动抵扣"), QString(), Theme::good, false, 13);
  column->addWidget(parts_.price);
  column->addWidget(parts_.discount);
  column->addWidget(parts_.balance);
  column->addWidget(new ShopDivider(4, 14));

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 6, 0, 0);
  auto* total = new QVBoxLayout;
  total->setSpacing(2);
  total->addWidget(ShopParts::text(L::translate("应付金额"), 12, QFont::Normal, Theme::secondary));
  parts_.payable = ShopParts::text(QString(), 28, QFont::DemiBold, Theme::text);
  total->addWidget(parts_.payable);
  bottom->addLayout(total);
  bottom->addStretch(1);
  parts_.order =
      new StyledButton(QString(), DialogPrimaryStyle{42, 150, false}, [this] { submit(); });
  bottom->addWidget(parts_.order, 0, Qt::AlignBottom);
  column->addLayout(bottom);

  parts_.error = ErrorLine::newText();
  errorLine_ = Forms::padded(parts_.error, 8, 0);
  column->addWidget(errorLine_);
  return box;
}

// Tells three states apart: an unset list is still loading, an empty one means that no online
// payment is offered, and any other gives one tile per method. The stored pointers are dropped
// with the old widgets so that refresh() never reaches a removed tile. New tiles are unselected,
// so a refresh() has to follow.
void CheckoutPage::rebuildMethods() {
  ShopParts::clear(methodsBox_);
  parts_.methods.clear();
  parts_.methodsNote = nullptr;
  if (!methods_ || methods_->isEmpty()) {
    const QString note = methods_ ? L::translate("服务商还没有配置在线支付，余额足够时仍可下单。")
                                  : L::translate("正在加载支付方式…");
    parts_.methodsNote = ShopParts::text(note, 12, QFont::Normal, Theme::secondary, true);
    methodsBox_->addWidget(parts_.methodsNote);
    return;
  }
  auto* tiles = new QWidget;
  auto* flow = new FlowLayout(10, tiles);
  for (const PayMethod& method : *methods_) {
    const qint64 id = method.id;
    auto* tile = new SelectTile(
        false, 0, [this, id] { chooseMethod(id); },
        ShopParts::text(method.label(), 13, QFont::Medium, Theme::text));
    tile->setProperty("methodId", id);
    flow->addWidget(tile);
    parts_.methods.append(tile);
  }
  methodsBox_->addWidget(tiles);
}

void CheckoutPage::refresh() {
  for (SelectTile* tile : parts_.periods)
    tile->setSelected(tile->property("periodKey").toString() == period_);
  for (SelectTile* tile : parts_.methods)
    tile->setSelected(tile->property("methodId").toLongLong() == method_);

  parts_.couponLabel->setText(couponState_);
  parts_.couponLabel->setColor(couponOK_ ? Paint::Color(Theme::good) : Paint::Color(Theme::danger));
  couponLine_->setVisible(!couponState_.isEmpty());

  // All amounts come from one charge, so the rows and the total agree with each other. The
  // discount and balance rows disappear when their amount is below 1, and a negative payable is
  // shown as 0.
  const ShopRules::Charge c = charge();
  parts_.price->valueLabel()->setText(Format::money(c.price));
  parts_.discount->valueLabel()->setText(ShopRules::deduction(c.discount));
  parts_.discount->setVisible(c.discount >= 1);
  parts_.balance->valueLabel()->setText(ShopRules::deduction(c.balanceUsed));
  parts_.balance->setVisible(c.balanceUsed >= 1);
  parts_.payable->setText(Format::money(std::max<qint64>(0, c.payable)));

  parts_.order->setText(busy_ ? L::translate("正在下单…") : L::translate("立即下单"));
  // An order on its way keeps the button, and its focus, busy rather than disabled.
  Busy::set(parts_.order, busy_);
  // canOrder() is false during an order, so busy_ is tested separately to keep the button enabled.
  parts_.order->setEnabled(busy_ || canOrder());
  errorLine_->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
}

// --- State ---------------------------------------------------------------------------------------

ShopRules::Charge CheckoutPage::charge() const {
  // With no account loaded, or one without a balance, nothing is passed as the balance. The result
  // serves the display and canOrder(); place() sends none of these amounts.
  const std::optional<Account>& account = m_.account();
  return ShopRules::charge(plan_, period_, coupon_, account ? account->balance : std::nullopt);
}

// Nothing left to pay needs no payment method.
bool CheckoutPage::canOrder() const {
  // Method ids below 1 count as no choice. With a period set, a payable of 1500 and method_ at -1
  // gives false, the same payable with method 3 gives true, and a payable of 0 gives true with
  // either.
  if (busy_ || !period_) return false;
  return !(charge().payable >= 1 && method_ < 1);
}

// couponOK_ may keep its old value here: refresh() uses it only to colour a line that stays hidden
// while couponState_ is empty.
void CheckoutPage::choosePeriod(const QString& key) {
  period_ = key;
  coupon_.reset();
  couponState_.clear();
  refresh();
}

void CheckoutPage::chooseMethod(qint64 id) {
  method_ = id;
  refresh();
}

// Typing changes neither the price nor an accepted coupon, so no refresh is needed. The earlier
// coupon stays in force until another answer arrives or a period is picked.
void CheckoutPage::setCouponCode(const QString& code) {
  couponCode_ = code;
}

// The first method is preselected only while method_ is still negative. A list with ids 3 and 5
// sets it to 3; a later list with 5 and 7 leaves it at 3, and no tile is then selected.
void CheckoutPage::applyMethods(const QList<PayMethod>& methods) {
  methods_ = methods;
  // A method the user chose stays chosen, even when the new list lacks it.
  if (method_ < 0 && !methods.isEmpty()) method_ = methods.first().id;
  rebuildMethods();
  refresh();
}

// --- Requests ------------------------------------------------------------------------------------

QCoro::Task<> CheckoutPage::loadMethods() {
  QPointer<CheckoutPage> self(this);
  // The callback holds a guarded pointer instead of this, since a list may arrive after the page
  // is gone.
  std::function<void(const QList<PayMethod>&)> present = [self](const QList<PayMethod>& methods) {
    if (self) self->applyMethods(methods);
  };
  PageLoadOptions options;
  options.authIsOrdinary = true;  // the failure shows on the page like any other
  const PageLoad load =
      co_await m_.loadPage<QList<PayMethod>>(ShopKeys::payMethods(), CoreClient::payMethods(),
                                             Freshness::payMethods(), false, present, options);
  if (!self) co_return;
  if (load.tooLarge) {
    // Asking again brings the same: the page says so, once.
    error_ = L::translate("支付方式列表太大，无法在这里显示。");
  } else if (load.error && (!methods_ || methods_->isEmpty())) {
    error_ = L::format("支付方式加载失败：%s", *load.error);
  }
  // No list was presented, so an empty one ends the loading note. method_ keeps its value; if that
  // is -1, only an order with nothing left to pay can be placed.
  if (!methods_) {
    methods_ = QList<PayMethod>{};
    rebuildMethods();
  }
  refresh();
}

QCoro::Task<> CheckoutPage::applyCoupon() {
  // The code is copied before the request, as the field can change during the wait. A blank code
  // returns early and leaves an earlier result untouched.
  const QString code = Format::trimBlanks(couponCode_);
  if (code.isEmpty()) co_return;
  QPointer<CheckoutPage> self(this);
  // The exception is stored so that success and failure both pass the check for a deleted page
  // before any member is written.
  std::exception_ptr failure;
  Coupon accepted;
  try {
    accepted = co_await m_.core.checkCoupon(code, plan_.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Each answer overwrites the last one, whenever it arrives.
  if (failure) {
    coupon_.reset();
    couponOK_ = false;
    couponState_ = Tasks::errorText(failure);
  } else {
    coupon_ = accepted;
    couponOK_ = true;
    // The message names the coupon by its name, then by the code in the answer if the name is
    // empty, and last by the code that was typed.
    const QString name = accepted.name.value_or(QString());
    couponState_ =
        L::format("已使用优惠码：%s", !name.isEmpty() ? name : accepted.code.value_or(code));
  }
  refresh();
  // This follows refresh() because the label has its new text only from then on.
  Accessibility::announce(parts_.couponLabel);
}

void CheckoutPage::submit() {
  const std::optional<Account>& account = m_.account();
  // The message below reads account->plan_name without a test, so this branch relies on
  // isPlanChange() being false when there is no account.
  if (!ShopRules::isPlanChange(account, plan_)) {
    Tasks::spawn(place());
    return;
  }
  const QString message = L::format("新套餐「%s」生效后，当前「%s」将失效。",
                                    HTML::plain(plan_.name), HTML::plain(account->plan_name));
  QPointer<CheckoutPage> self(this);
  ShopConfirmDialog::open(m_, L::translate("确认更换套餐？"), message, L::translate("确认更换并下单"),
                          [self] { return placeFrom(self); });
}

// The confirmation's action never fails: a failure shows on the page.
QCoro::Task<> CheckoutPage::placeFrom(QPointer<CheckoutPage> page) {
  // The dialog can outlast the page, in which case confirming does nothing. Awaiting place() makes
  // the action last until the order request has been dealt with.
  if (page) co_await page->place();
}

QCoro::Task<> CheckoutPage::place() {
  // The check and the assignment below both run before the first wait, so a second click or a
  // confirmation during a request returns here.
  if (busy_ || !period_) co_return;
  busy_ = true;
  error_.reset();
  refresh();
  // These are taken before the wait because the page, and m_ with it, may be gone afterwards. From
  // then on the code goes through model until self has been checked.
  QPointer<CheckoutPage> self(this);
  QPointer<AppModel> model(&m_);
  const quint64 generation = m_.signInGeneration();
  // The accepted coupon's code, never the text in the field.
  const std::optional<QString> coupon = coupon_ ? coupon_->code : std::nullopt;
  std::exception_ptr failure;
  OrderResult result;
  try {
    result = co_await m_.core.placeOrder(plan_.id, *period_, coupon);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) busy_ = false;
  // An answer belongs to the sign-in that asked for it. If the generation was 4 at the start and
  // is 5 now, the result is dropped and changes nothing in the new session.
  if (!model || model->signInGeneration() != generation) co_return;
  if (failure) {
    // A failure that ends the sign-in is dealt with by the model, so the page shows no error for
    // it.
    if (model->endSignInOnAuth(failure, generation)) co_return;
    if (!self) co_return;
    error_ = Tasks::errorText(failure);
    refresh();
    co_return;
  }
  // The order is placed whether or not this page is still there: what it
  // means for the model happens anyway, only the page's own steps need it.
  model->markStale({ShopKeys::orders()});
  // The order took effect at once and there is nothing to pay. The step back depends on the page
  // still existing, as otherwise it would leave some other page.
  if (result.reset_direct.value_or(false)) {
    model->show(L::translate("流量已重置，正在同步节点"));
    ShopActions::of(*model).afterPlanChange();
    if (self) model->back();
    co_return;
  }
  if (!self) co_return;
  if (result.trade_no) {
    // The cashier starts paying by itself with the method chosen here, or gets -1 if there was
    // none. Replacing may delete this page, so the coroutine returns without touching a member
    // again.
    m_.replace(CashierPage::factory(m_, *result.trade_no, true, method_));
    co_return;
  }
  // With neither result the page stays, and this takes the button out of its busy state.
  refresh();
}
