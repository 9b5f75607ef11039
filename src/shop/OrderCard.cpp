#include "shop/OrderCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "richtext/HTML.h"
#include "shop/CashierPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/Chip.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/text/TextLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 16;

// The upper part of the card: a plain button whose hover tint follows the
// card's rounded corners. No Tab stop of its own: the list's current card is
// the stop, and Return there opens the order as a click here does.
class UpperArea : public HoverButton {
 public:
  UpperArea(std::function<void()> action, QWidget* content) : HoverButton(std::move(action)) {
    setFocusPolicy(Qt::NoFocus);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 18, 20, 10);
    box->addWidget(content);
    adoptChildren();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!hovered() || !parentWidget()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the card's outline, which the card draws under its children.
    const QRectF card = QRectF(parentWidget()->rect()).adjusted(1, 1, -1, -1).translated(-pos());
    p.setClipPath(Paint::rounded(card, kRadius - 1));
    // At half strength: the status chip lies on the same colour, and a full
    // tint would hide its shape while the card is hovered.
    p.setOpacity(0.5);
    p.fillRect(rect(), Theme::accentSoft());
  }
};

}  // namespace

OrderCard::OrderCard(AppModel& m, Order order, Open open, Changed changed, Cancelling cancelling,
                     QWidget* parent)
    : QWidget(parent),
      m_(m),
      open_(std::move(open)),
      changed_(std::move(changed)),
      cancelling_(std::move(cancelling)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  build();
  present(order);
}

void OrderCard::setOrder(const Order& order) {
  present(order);
}

bool OrderCard::hovered() const {
  return upper_ && upper_->hovered();
}

void OrderCard::build() {
  auto* column = ShopParts::stack(this);
  auto* info = new QWidget;
  auto* lines = ShopParts::stack(info);
  auto* top = new QHBoxLayout;
  chip_ = new Chip(QString(), Theme::secondary);
  top->addWidget(chip_);
  top->addStretch(1);
  date_ = ShopParts::text(QString(), 12, QFont::Normal, Theme::secondary);
  top->addWidget(date_);
  lines->addLayout(top);
  lines->addSpacing(12);
  title_ = ShopParts::text(QString(), 15, QFont::DemiBold, Theme::text);
  lines->addWidget(title_);
  lines->addSpacing(4);
  number_ = ShopParts::text(QString(), 12, QFont::Normal, Theme::secondary);
  lines->addWidget(number_);
  upper_ = new UpperArea(
      [this] {
        if (open_) open_(order_);
      },
      info);
  column->addWidget(upper_);

  auto* lower = new QHBoxLayout;
  lower->setContentsMargins(20, 4, 20, 14);
  amount_ = ShopParts::text(QString(), 18, QFont::DemiBold, Theme::text);
  lower->addWidget(amount_);
  lower->addStretch(1);
  action_ = new StyledButton(QString(), TextButtonStyle{Theme::link}, [this] { act(); });
  lower->addWidget(action_);
  column->addLayout(lower);
}

void OrderCard::present(const Order& order) {
  order_ = order;
  const bool unpaid = ShopRules::awaitingPayment(order_.status);
  chip_->setText(ShopRules::statusText(order_));
  chip_->setColor(ShopRules::statusColor(order_.status));
  date_->setText(Format::shortDate(order_.created_at.value_or(0)));
  title_->setText(HTML::plain(order_.title()));
  number_->setText(order_.trade_no);
  amount_->setText(Format::money(ShopRules::costWithBalance(order_)));
  upper_->setAccessibleName(spokenName(order_));
  if (unpaid) {
    action_->setText(L::translate("继续支付"));
    action_->setLook(DialogPrimaryStyle{32, 0, false});
  } else {
    action_->setText(L::translate("详情") + QStringLiteral(" ›"));
    action_->setLook(TextButtonStyle{Theme::link});
  }
}

QString OrderCard::spokenName(const Order& order) {
  return SpokenText::join({HTML::plain(order.title()), ShopRules::statusText(order),
                           Format::money(ShopRules::costWithBalance(order))});
}

void OrderCard::act() {
  if (ShopRules::awaitingPayment(order_.status)) {
    continuePay();
  } else if (open_) {
    open_(order_);
  }
}

void OrderCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Paint::fill(p, rect(), kRadius, Theme::surface());
  Paint::stroke(p, rect(), kRadius, Theme::cardBorder());
}

// --- Actions ------------------------------------------------------------------------------------

void OrderCard::continuePay() {
  m_.push(CashierPage::factory(m_, order_.trade_no, false, -1));
}

void OrderCard::copyTradeNo() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(order_.trade_no);
}

QMenu* OrderCard::contextMenu() {
  auto* menu = new ThemedMenu(this);
  const bool unpaid = ShopRules::awaitingPayment(order_.status);
  if (unpaid) menu->addAction(L::translate("继续支付"), this, [this] { continuePay(); });
  menu->addAction(L::translate("查看详情"), this, [this] {
    if (open_) open_(order_);
  });
  menu->addAction(L::translate("复制订单号"), this, [this] { copyTradeNo(); });
  if (unpaid) {
    menu->addSeparator();
    QAction* cancelling =
        menu->addAction(L::translate("取消订单"), this, [this] { Tasks::spawn(cancel()); });
    // Nothing asks again before the order is cancelled: its colour is the warning.
    ThemedMenu::markDestructive(cancelling);
    cancelling->setEnabled(!this->cancelling());
  }
  return menu;
}

void OrderCard::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = contextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

QCoro::Task<> OrderCard::cancel() {
  const QString tradeNo = order_.trade_no;
  const Cancelling running = cancelling_;
  if (running->contains(tradeNo)) co_return;
  running->insert(tradeNo);
  QPointer<OrderCard> self(this);
  const Changed changed = changed_;
  ShopActions& actions = ShopActions::of(m_);
  QPointer<ShopActions> guard(&actions);
  const bool cancelled = co_await actions.cancelOrder(tradeNo);
  if (cancelled && guard) {
    // The list's own reload reads the same cached orders, stores them and
    // announces them for the pending order; a forced refresh of the pending
    // order beside it would fetch the whole list a second time at once.
    if (self && changed) {
      co_await changed();
    } else {
      guard->refreshPendingOrder(true);
    }
  }
  running->remove(tradeNo);
}
