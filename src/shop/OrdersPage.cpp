#include "shop/OrdersPage.h"

#include "base/L.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shop/OrderCard.h"
#include "shop/OrderDetailView.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "ui/EmptyCard.h"
#include "ui/Segmented.h"
#include "ui/ShopSubPage.h"
#include "ui/UniformCardGrid.h"

#include <QVBoxLayout>

#include <algorithm>

OrdersPage::OrdersPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* content = new QWidget;
  auto* column = ShopParts::stack(content);
  tabs_ = new Segmented(tabOptions(orders_), tab_, std::nullopt,
                        [this](const QString& key) { setTab(key); });
  tabs_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column->addWidget(tabs_, 0, Qt::AlignLeft);
  column->addSpacing(14);
  auto* emptyHost = new QWidget;
  emptyBox_ = ShopParts::stack(emptyHost);
  column->addWidget(emptyHost);
  grid_ = new QWidget;
  new UniformCardGrid(300, 2, 14, grid_);
  column->addWidget(grid_);
  column->addStretch(1);

  auto* frame = ShopParts::stack(this);
  frame->addWidget(new ShopSubPage(m_, L::translate("我的订单"),
                                   L::translate("查看购买记录，或继续完成未支付订单"), nullptr,
                                   content));
  refresh();
  Tasks::spawn(load(false));
}

std::function<QWidget*()> OrdersPage::factory(AppModel& m) {
  AppModel* model = &m;
  return [model]() -> QWidget* { return new OrdersPage(*model); };
}

// --- Tabs ---------------------------------------------------------------------------------------

QList<QPair<QString, QString>> OrdersPage::tabOptions(const std::optional<QList<Order>>& orders) {
  qint64 unpaid = 0;
  if (orders) {
    for (const Order& order : *orders) {
      if (ShopRules::awaitingPayment(order.status)) ++unpaid;
    }
  }
  const QString pending = unpaid >= 1 ? L::format("待支付 · %d", unpaid) : L::translate("待支付");
  return {{QStringLiteral("all"), L::translate("全部")},
          {QStringLiteral("pending"), pending},
          {QStringLiteral("paid"), L::translate("已付款")},
          {QStringLiteral("closed"), L::translate("已关闭")}};
}

bool OrdersPage::inTab(const QString& tab, const Order& order) {
  if (tab == QLatin1String("all")) return true;
  if (tab == QLatin1String("pending")) return ShopRules::awaitingPayment(order.status);
  if (tab == QLatin1String("paid")) return ShopRules::paid(order.status);
  if (tab == QLatin1String("closed")) return ShopRules::closed(order.status);
  return false;
}

void OrdersPage::setTab(const QString& key) {
  tab_ = key;
  refresh();
}

QList<Order> OrdersPage::shown() const {
  QList<Order> list;
  if (!orders_) return list;
  for (const Order& order : *orders_) {
    if (inTab(tab_, order)) list.append(order);
  }
  return list;
}

bool OrdersPage::waiting() const {
  if (!orders_) return false;
  for (const Order& order : *orders_) {
    if (ShopRules::waiting(order.status)) return true;
  }
  return false;
}

// --- Presentation -------------------------------------------------------------------------------

void OrdersPage::refresh() {
  tabs_->setOptions(tabOptions(orders_));
  tabs_->setSelection(tab_);
  ShopParts::clear(emptyBox_);
  empty_ = nullptr;
  const QList<Order> list = shown();
  if (!orders_ && error_) {
    empty_ = ShopParts::failedCard(L::translate("订单加载失败"), *error_,
                                   [this] { Tasks::spawn(load(true)); });
  } else if (!orders_) {
    empty_ = new EmptyCard(QStringLiteral("doc.text"), L::translate("正在加载订单…"),
                           L::translate("请稍候。"));
  } else if (list.isEmpty()) {
    empty_ = new EmptyCard(QStringLiteral("doc.text"), L::translate("暂无订单"),
                           L::translate("购买套餐后，订单会显示在这里。"));
  }
  if (empty_) emptyBox_->addWidget(empty_);
  showCards(empty_ ? QList<Order>() : list);
  grid_->setVisible(!empty_);
}

// Cards are kept by trade number, so that a reload keeps a card's own state
// (a cancellation under way) and its hover.
void OrdersPage::showCards(const QList<Order>& orders) {
  QLayout* grid = grid_->layout();
  while (QLayoutItem* item = grid->takeAt(0)) delete item;
  QList<OrderCard*> unused = cards_;
  QList<OrderCard*> shown;
  QPointer<OrdersPage> self(this);
  for (const Order& order : orders) {
    const auto same = std::find_if(unused.begin(), unused.end(), [&order](OrderCard* card) {
      return card->order().trade_no == order.trade_no;
    });
    OrderCard* card = nullptr;
    if (same != unused.end()) {
      card = *same;
      unused.erase(same);
      card->setOrder(order);
    } else {
      card = new OrderCard(
          m_, order,
          [self](const Order& chosen) {
            if (self) self->openDetail(chosen);
          },
          [self] { return reload(self); });
    }
    grid->addWidget(card);
    card->show();
    shown.append(card);
  }
  for (OrderCard* card : std::as_const(unused)) {
    card->hide();
    card->deleteLater();
  }
  cards_ = shown;
}

// --- Loading ------------------------------------------------------------------------------------

QCoro::Task<> OrdersPage::reload(QPointer<OrdersPage> page) {
  if (page) co_await page->load(true);
}

QCoro::Task<> OrdersPage::load(bool force) {
  const std::optional<QList<Order>> previous = orders_;
  QPointer<OrdersPage> self(this);
  const quint64 generation = m_.signInGeneration();
  std::function<void(const QList<Order>&)> present = [self](const QList<Order>& orders) {
    if (!self) return;
    self->orders_ = orders;
    self->refresh();
  };
  const PageLoad load = co_await m_.loadPage<QList<Order>>(
      ShopKeys::orders(), CoreClient::orders(), Freshness::orders(), force, present);
  if (!self || m_.signInGeneration() != generation || load.authEnded) co_return;
  if (load.error) {
    // With a list on screen a failure stays silent.
    if (!orders_) error_ = load.error;
  } else {
    error_.reset();
  }
  refresh();
  followUp(previous);
  m_.objectWillChange();
  if (!force && waiting()) Tasks::spawn(waitLoop(++waitGeneration_));
}

// One follow-up at most per load: an order this page showed unpaid (or
// closed) before and shows paid now, a top-up excepted.
void OrdersPage::followUp(const std::optional<QList<Order>>& previous) {
  if (!previous || !orders_) return;
  for (const Order& order : *orders_) {
    if (!ShopRules::paid(order.status) || ShopRules::isTopUp(order)) continue;
    for (const Order& before : *previous) {
      if (before.trade_no != order.trade_no) continue;
      if (!ShopRules::paid(before.status)) {
        ShopActions::of(m_).afterPlanChange();
        return;
      }
      break;
    }
  }
}

// Bound to one value of waitGeneration; its own forced loads never raise it.
QCoro::Task<> OrdersPage::waitLoop(int generation) {
  if (generation < 1) co_return;
  QPointer<OrdersPage> self(this);
  Clock& clock = m_.clock();
  for (int reload = 0; reload < kReloads; ++reload) {
    co_await clock.sleep(kReloadMs);
    if (!self || self->waitGeneration_ != generation || !self->waiting()) co_return;
    co_await self->load(true);
  }
}

void OrdersPage::openDetail(const Order& order) {
  QPointer<OrdersPage> self(this);
  AppModel* model = &m_;
  const QString tradeNo = order.trade_no;
  m_.showDialog(
      [model, self, tradeNo]() -> QWidget* {
        return new OrderDetailView(*model, tradeNo, true, [self] {
          if (self) Tasks::spawn(self->load(false));
        });
      },
      480, false);
}
