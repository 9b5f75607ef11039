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
#include "ui/Chip.h"
#include "ui/HoverButton.h"
#include "ui/StyledButton.h"
#include "ui/TextLabel.h"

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
// card's rounded corners.
class UpperArea : public HoverButton {
 public:
  UpperArea(std::function<void()> action, QWidget* content) : HoverButton(std::move(action)) {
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

OrderCard::OrderCard(AppModel& m, Order order, Open open, Changed changed, QWidget* parent)
    : QWidget(parent),
      m_(m),
      order_(std::move(order)),
      open_(std::move(open)),
      changed_(std::move(changed)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column_ = ShopParts::stack(this);
  build();
}

void OrderCard::setOrder(const Order& order) {
  order_ = order;
  build();
}

bool OrderCard::hovered() const {
  return upper_ && upper_->hovered();
}

void OrderCard::build() {
  ShopParts::clear(column_);
  const bool unpaid = ShopRules::awaitingPayment(order_.status);

  auto* info = new QWidget;
  auto* lines = ShopParts::stack(info);
  auto* top = new QHBoxLayout;
  top->addWidget(new Chip(ShopRules::statusText(order_), ShopRules::statusColor(order_.status)));
  top->addStretch(1);
  top->addWidget(ShopParts::text(Format::shortDate(order_.created_at.value_or(0)), 12,
                                 QFont::Normal, Theme::secondary));
  lines->addLayout(top);
  lines->addSpacing(12);
  lines->addWidget(ShopParts::text(HTML::plain(order_.title()), 15, QFont::DemiBold, Theme::text));
  lines->addSpacing(4);
  lines->addWidget(ShopParts::text(order_.trade_no, 12, QFont::Normal, Theme::secondary));
  upper_ = new UpperArea(
      [this] {
        if (open_) open_(order_);
      },
      info);
  column_->addWidget(upper_);

  auto* lower = new QHBoxLayout;
  lower->setContentsMargins(20, 4, 20, 14);
  lower->addWidget(ShopParts::text(Format::money(ShopRules::costWithBalance(order_)), 18,
                                   QFont::DemiBold, Theme::text));
  lower->addStretch(1);
  if (unpaid) {
    action_ = new StyledButton(L::translate("继续支付"), DialogPrimaryStyle{32, 0, false},
                               [this] { continuePay(); });
  } else {
    action_ = new StyledButton(L::translate("详情") + QStringLiteral(" ›"),
                               TextButtonStyle{Theme::link}, [this] {
                                 if (open_) open_(order_);
                               });
  }
  lower->addWidget(action_);
  column_->addLayout(lower);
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
  auto* menu = new QMenu(this);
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
    cancelling->setEnabled(!cancelling_);
  }
  return menu;
}

void OrderCard::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = contextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

QCoro::Task<> OrderCard::cancel() {
  if (cancelling_) co_return;
  cancelling_ = true;
  QPointer<OrderCard> self(this);
  ShopActions& actions = ShopActions::of(m_);
  QPointer<ShopActions> guard(&actions);
  const bool cancelled = co_await actions.cancelOrder(order_.trade_no);
  if (cancelled && guard) {
    guard->refreshPendingOrder(true);
    if (self && self->changed_) {
      Changed changed = self->changed_;
      co_await changed();
    }
  }
  if (self) self->cancelling_ = false;
}
