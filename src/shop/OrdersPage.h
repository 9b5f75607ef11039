#pragma once

#include "core/ShopModels.h"
#include "shop/OrderCard.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class EmptyCard;
class ListFrame;
class Segmented;

// The sub-page "我的订单": the user's orders as cards under four status tabs.
// It shares the cached list "orders" with the pending order of the home
// screen, reloads every 10 s (at most 180 times) while an order waits for
// payment or activation, and starts the plan-change follow-up when an order
// it showed unpaid turns up paid.
class OrdersPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kReloadMs = 10000;
  static constexpr int kReloads = 180;

  explicit OrdersPage(AppModel& m, QWidget* parent = nullptr);

  static std::function<QWidget*()> factory(AppModel& m);

  // The cached list at once; the core's when it is absent, older than 300 s
  // or the load is forced. A load without force that finds a waiting order
  // (re)starts the reload loop. A timed load (the reload loop's) never asks
  // again for a list refused for its size.
  QCoro::Task<> load(bool force, bool timed = false);
  // An order of the list waits for payment or activation.
  bool waiting() const;
  // The details as a dialog; closing them reloads the list without force.
  void openDetail(const Order& order);
  void setTab(const QString& key);

  const std::optional<QList<Order>>& orders() const { return orders_; }
  const std::optional<QString>& error() const { return error_; }
  // The core's list was too large for the core link: nothing is listed.
  bool tooLarge() const { return tooLarge_; }
  const QString& tab() const { return tab_; }
  int waitGeneration() const { return waitGeneration_; }
  // The orders the selected tab shows.
  QList<Order> shown() const;

  Segmented* tabs() const { return tabs_; }
  EmptyCard* emptyCard() const;
  VirtualGrid* grid() const { return grid_; }
  // The cards in use (those in sight), in the order shown.
  QList<OrderCard*> cards() const;

  // The tab keys with their labels; "待支付 · N" while N orders await payment.
  static QList<QPair<QString, QString>> tabOptions(const std::optional<QList<Order>>& orders);
  // Whether the tab shows the order; an unknown tab shows none.
  static bool inTab(const QString& tab, const Order& order);

 private:
  static QCoro::Task<> reload(QPointer<OrdersPage> page);
  QCoro::Task<> waitLoop(int generation);
  void followUp(const std::optional<QList<Order>>& previous);
  // The same trade numbers in the same order, each paid or not as before.
  static bool samePaidStates(const QList<Order>& before, const QList<Order>& after);
  void refresh();
  OrderCard* makeCard();

  AppModel& m_;
  std::optional<QList<Order>> orders_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  QString tab_ = QStringLiteral("all");
  int waitGeneration_ = 0;

  Segmented* tabs_;
  ListFrame* frame_;
  OrderCard::Cancelling cancelling_ = std::make_shared<QSet<QString>>();
  VirtualGridOf<OrderCard, Order>* grid_;
};
