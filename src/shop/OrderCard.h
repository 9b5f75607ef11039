#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class HoverButton;
class StyledButton;
class QMenu;
class QVBoxLayout;

// One order of the order list: status, time, title, number and what it cost;
// a click on the upper part opens the details. An unpaid order offers
// "继续支付" and, in its context menu, cancelling without confirmation.
class OrderCard : public QWidget {
  Q_OBJECT

 public:
  using Open = std::function<void(const Order&)>;
  using Changed = std::function<QCoro::Task<>()>;

  OrderCard(AppModel& m, Order order, Open open, Changed changed, QWidget* parent = nullptr);

  const Order& order() const { return order_; }
  // A newer copy of the same order (the list reloads while it is shown).
  void setOrder(const Order& order);

  // Cancels the order; a second call while one runs does nothing.
  QCoro::Task<> cancel();
  bool cancelling() const { return cancelling_; }
  void continuePay();
  void copyTradeNo();

  // The context menu as it would pop up now; the caller owns it.
  QMenu* contextMenu();
  bool hovered() const;
  StyledButton* actionButton() const { return action_; }
  HoverButton* upperArea() const { return upper_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void build();

  AppModel& m_;
  Order order_;
  Open open_;
  Changed changed_;
  bool cancelling_ = false;
  QVBoxLayout* column_;
  HoverButton* upper_ = nullptr;
  StyledButton* action_ = nullptr;
};
