#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QVBoxLayout;
class StyledButton;

// One order in full: status, title, amount, number, time, period, every
// deduction, fee and refund, and the total; an unpaid order offers "取消订单"
// and "继续支付". Reloads every 10 s (at most 180 times) while the order waits
// for payment or activation; starts the plan-change follow-up when it sees
// the order turn paid and marks the cached list stale on any status change.
// A dialog over the order list, or the body of OrderDetailPage.
class OrderDetailView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kReloadMs = 10000;
  static constexpr int kReloads = 180;

  // closed runs once when the view goes away (a dialog: when it leaves the
  // dialog slot).
  OrderDetailView(AppModel& m, QString tradeNo, bool dialog, std::function<void()> closed = {},
                  QWidget* parent = nullptr);
  ~OrderDetailView() override;

  QCoro::Task<> load();
  QCoro::Task<> cancel();
  void continuePay();

  const std::optional<Order>& order() const { return order_; }
  const std::optional<QString>& error() const { return error_; }
  bool cancelling() const { return cancelling_; }

  // What the view shows, for tests.
  struct Parts {
    QWidget* empty = nullptr;  // the loading text or the error card
    StyledButton* retry = nullptr;
    QString amountLabel;
    QString amount;
    QStringList rows;  // "key value" of each row
    bool activatingNote = false;
    StyledButton* cancel = nullptr;
    StyledButton* pay = nullptr;
  };
  const Parts& parts() const { return parts_; }

 private:
  QCoro::Task<> follow();
  void fireClosed();
  void refresh();
  QWidget* content(const Order& order);

  AppModel& m_;
  const QString tradeNo_;
  const bool dialog_;
  std::function<void()> closed_;
  QUuid id_;
  bool gone_ = false;
  std::optional<Order> order_;
  std::optional<QString> error_;
  bool cancelling_ = false;
  QVBoxLayout* body_;
  Parts parts_;
};
