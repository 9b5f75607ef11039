#include "shop/OrdersPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shop/OrderCard.h"
#include "shop/OrderDetailView.h"
#include "shop/ShopActions.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "shop/ShopSubPage.h"
#include "ui/controls/Segmented.h"
#include "ui/lists/ListFrame.h"
#include "ui/page/EmptyCard.h"

#include <QHash>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// The cards as the grid of the list shows them: at least 300 wide, at most
// two side by side, 14 apart, every cell as tall as the tallest card.
constexpr ListFrame::Panels kPanels{"doc.text",
                                    L::key("正在加载订单…"),
                                    L::key("订单加载失败"),
                                    L::key("暂无订单"),
                                    L::key("购买套餐后，订单会显示在这里。"),
                                    L::key("订单过多"),
                                    L::key("订单列表太大，无法在这里显示。")};

VirtualGrid::Shape cardShape() {
  VirtualGrid::Shape shape;
  shape.minCellWidth = 300;
  shape.maxColumns = 2;
  shape.columnSpacing = 14;
  shape.rowSpacing = 14;
  shape.uniformRows = true;
  shape.cornerRadius = 16;
  return shape;
}

}  // namespace

OrdersPage::OrdersPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  tabs_ = new Segmented(tabOptions(orders_), tab_, std::nullopt,
                        [this](const QString& key) { setTab(key); });
  tabs_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  tabs_->setAccessibleName(L::translate("订单状态"));
  VirtualGridOf<OrderCard, Order>::Cells cells;
  cells.make = [this] { return makeCard(); };
  cells.fill = [](OrderCard& card, const Order& order, qsizetype) { card.setOrder(order); };
  // A card of an unpaid order carries a taller button; otherwise every card
  // has the same lines.
  cells.heightClass = [](const Order& order) {
    return VirtualGrid::HeightClass{ShopRules::awaitingPayment(order.status) ? 1 : 0, true};
  };
  cells.activate = [this](const Order& order, qsizetype) { openDetail(order); };
  // The card's key lines, as it shows them.
  cells.spoken = [](const Order& order, qsizetype) {
    VirtualGrid::Spoken spoken;
    spoken.name = OrderCard::spokenName(order);
    spoken.description =
        QStringList{Format::shortDate(order.created_at.value_or(0)), order.trade_no}.join(
            QStringLiteral(", "));
    return spoken;
  };
  grid_ = new VirtualGridOf<OrderCard, Order>(
      cardShape(), [](const Order& order) { return order.trade_no; }, std::move(cells));
  grid_->setAccessibleName(L::translate("我的订单"));
  frame_ = new ListFrame(grid_, ListFrame::Count::none, [this](const ListFrame::Panel& panel) {
    return new EmptyCard(panel.icon, panel.title, panel.text, panel.action,
                         [this] { Tasks::spawn(load(true)); });
  });
  // The tabs above the list, in the frame's own column.
  QVBoxLayout* column = frame_->column();
  column->insertWidget(0, tabs_, 0, Qt::AlignLeft);
  column->insertSpacing(1, 14);
  column->addStretch(1);

  auto* frame = ShopParts::stack(this);
  frame->addWidget(new ShopSubPage(m_, L::translate("我的订单"),
                                   L::translate("查看购买记录，或继续完成未支付订单"), nullptr,
                                   frame_));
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
  const bool another = key != tab_;
  tab_ = key;
  refresh();
  // Another list: the keys start on its first order, at its top, where the
  // user looks, not on the order that now stands in the old current's place.
  if (another && grid_->count() > 0) {
    grid_->setCurrentIndex(0);
    grid_->scrollToIndex(0);
  }
}

QList<Order> OrdersPage::shown() const {
  if (!orders_) return {};
  // Every order: the list itself, shared rather than copied.
  if (tab_ == QLatin1String("all")) return *orders_;
  QList<Order> list;
  list.reserve(orders_->size());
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
  const QList<Order> list = shown();
  const bool listed = orders_ && !list.isEmpty();
  grid_->setList(listed ? list : QList<Order>());
  if (listed) {
    frame_->showList();
  } else {
    frame_->showPanel(ListFrame::panelFor(kPanels, {orders_.has_value(), error_, tooLarge_}));
  }
}

EmptyCard* OrdersPage::emptyCard() const {
  return qobject_cast<EmptyCard*>(frame_->panel());
}

OrderCard* OrdersPage::makeCard() {
  QPointer<OrdersPage> self(this);
  return new OrderCard(
      m_, Order{},
      [self](const Order& chosen) {
        if (self) self->openDetail(chosen);
      },
      [self] { return reload(self); }, cancelling_);
}

QList<OrderCard*> OrdersPage::cards() const {
  return grid_->shownCells();
}

// --- Loading ------------------------------------------------------------------------------------

QCoro::Task<> OrdersPage::reload(QPointer<OrdersPage> page) {
  if (page) co_await page->load(true);
}

QCoro::Task<> OrdersPage::load(bool force, bool timed) {
  std::optional<QList<Order>> previous = orders_;
  QPointer<OrdersPage> self(this);
  const quint64 generation = m_.signInGeneration();
  auto presented = std::make_shared<bool>(false);
  std::function<void(const QList<Order>&)> present = [self, presented](const QList<Order>& orders) {
    if (!self) return;
    self->orders_ = orders;
    self->tooLarge_ = false;
    self->refresh();
    *presented = true;
  };
  PageLoadOptions options;
  options.timed = timed;
  const PageLoad load = co_await m_.loadPage<QList<Order>>(
      ShopKeys::orders(), CoreClient::orders(), Freshness::orders(), force, present, options);
  if (!self || m_.signInGeneration() != generation || load.authEnded) co_return;
  const std::optional<QString> errorBefore = error_;
  if (load.tooLarge) {
    // No rows are shown as the core's, and none waits to be reloaded.
    tooLarge_ = true;
    error_.reset();
    releaseOffMain(std::exchange(orders_, std::nullopt));
    refresh();
    releaseOffMain(std::move(previous));
    m_.objectWillChange();
    co_return;
  }
  if (load.error) {
    // With a list on screen a failure stays silent.
    if (!orders_) error_ = load.error;
  } else {
    error_.reset();
  }
  // A presented answer has drawn the page already; a refresh walks every
  // order again, so it runs only when the failure shown is new or gone.
  if (!*presented || error_ != errorBefore) refresh();
  followUp(previous);
  // After a reload this is the last holder of the list that went.
  releaseOffMain(std::move(previous));
  m_.objectWillChange();
  if (!force && waiting()) Tasks::spawn(waitLoop(++waitGeneration_));
}

bool OrdersPage::samePaidStates(const QList<Order>& before, const QList<Order>& after) {
  if (before.size() != after.size()) return false;
  for (qsizetype i = 0; i < before.size(); ++i) {
    const Order& was = before.at(i);
    const Order& is = after.at(i);
    if (was.trade_no != is.trade_no || ShopRules::paid(was.status) != ShopRules::paid(is.status))
      return false;
  }
  return true;
}

// One follow-up at most per load: an order this page showed unpaid (or
// closed) before and shows paid now, a top-up excepted.
void OrdersPage::followUp(const std::optional<QList<Order>>& previous) {
  if (!previous || !orders_) return;
  // The usual reload: the same numbers in the same places, none paid or
  // unpaid anew. No order turned paid, and no index of thousands of numbers
  // is built on the main thread to say so.
  if (samePaidStates(*previous, *orders_)) return;
  // The status each trade number had before; the first order of a number
  // counts, as a walk of the list would find it.
  QHash<QString, std::optional<qint64>> before;
  before.reserve(previous->size());
  for (const Order& order : *previous) {
    if (!before.contains(order.trade_no)) before.insert(order.trade_no, order.status);
  }
  for (const Order& order : std::as_const(*orders_)) {
    if (!ShopRules::paid(order.status) || ShopRules::isTopUp(order)) continue;
    const auto found = before.constFind(order.trade_no);
    if (found != before.cend() && !ShopRules::paid(found.value())) {
      ShopActions::of(m_).afterPlanChange();
      return;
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
    co_await self->load(true, true);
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
