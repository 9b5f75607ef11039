#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class AppModel;
class Chip;
class HoverButton;
class StyledButton;
class TextLabel;
class QMenu;

// One order of the order list: status, time, title, number and what it cost;
// a click on the upper part opens the details. An unpaid order offers
// "继续支付" and, in its context menu, cancelling without confirmation.
// The list fills one card with order after order as they scroll by.
class OrderCard : public QWidget {
  Q_OBJECT

 public:
  using Open = std::function<void(const Order&)>;
  using Changed = std::function<QCoro::Task<>()>;
  // The trade numbers whose cancellation runs. The list holds it, so that the
  // state stays with the order and not with a card that shows another later.
  using Cancelling = std::shared_ptr<QSet<QString>>;

  OrderCard(AppModel& m, Order order, Open open, Changed changed,
            Cancelling cancelling = std::make_shared<QSet<QString>>(), QWidget* parent = nullptr);

  const Order& order() const { return order_; }
  // Another order, or a newer copy of the same one.
  void setOrder(const Order& order);

  // Cancels the order; a second call while one runs does nothing.
  QCoro::Task<> cancel();
  bool cancelling() const { return cancelling_->contains(order_.trade_no); }
  void continuePay();
  void copyTradeNo();

  // The context menu as it would pop up now; the caller owns it.
  QMenu* contextMenu();
  bool hovered() const;
  StyledButton* actionButton() const { return action_; }
  HoverButton* upperArea() const { return upper_; }
  // What a screen reader hears of an order: its key lines, as the card shows
  // them ("基础版 · 月付, 待支付, ¥15.00").
  static QString spokenName(const Order& order);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void build();
  void present(const Order& order);
  void act();

  AppModel& m_;
  Order order_;
  Open open_;
  Changed changed_;
  Cancelling cancelling_;
  Chip* chip_ = nullptr;
  TextLabel* date_ = nullptr;
  TextLabel* title_ = nullptr;
  TextLabel* number_ = nullptr;
  TextLabel* amount_ = nullptr;
  HoverButton* upper_ = nullptr;
  StyledButton* action_ = nullptr;
};
