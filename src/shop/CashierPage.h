#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class QVBoxLayout;
class SelectTile;
class StyledButton;

// The sub-page on which one order is paid. It loads the order and the payment
// methods, asks the core to start the payment, opens the payment page in the
// browser and then checks the order's status every 10 s, at most 180 times,
// until it is paid or closed. A paid order leads to the account page with the
// order list over it; a closed one to its details in this page's place.
//
// Opened with automatic payment by checkout and the traffic reset, without by
// the order list, the order details, the pending-order banner and the top-up.
class CashierPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kCheckMs = 10000;
  static constexpr int kChecks = 180;

  // Whether the page pays by itself once the order is loaded. The stack
  // entry's factory and every page it builds share it, and the automatic
  // payment turns it off as it starts: a cashier built again when it is
  // uncovered (back from another sub-page) waits for the user.
  using AutoPay = std::shared_ptr<bool>;

  CashierPage(AppModel& m, QString tradeNo, AutoPay autoPay, qint64 method,
              QWidget* parent = nullptr);

  static std::function<QWidget*()> factory(AppModel& m, const QString& tradeNo, bool autoPay,
                                           qint64 method);

  // The order, and once the payment methods; settles a paid or closed order;
  // starts the automatic payment.
  QCoro::Task<> load();
  // Asks the core to start the payment; opens its page and starts waiting.
  QCoro::Task<> pay();
  // One status check; a manual one reports an unpaid order and errors.
  QCoro::Task<> poll(bool manual);
  // Asks for confirmation, then cancels the order. The confirmation closes
  // when the page settles the order meanwhile (paid, or closed).
  void cancelOrder();

  const QString& tradeNo() const { return tradeNo_; }
  const std::optional<Order>& order() const { return order_; }
  const std::optional<QList<PayMethod>>& methods() const { return methods_; }
  qint64 method() const { return method_; }
  const std::optional<QString>& loadError() const { return loadError_; }
  bool paying() const { return paying_; }
  bool launched() const { return launched_; }
  bool polling() const { return polling_; }
  int pollGeneration() const { return pollGeneration_; }
  // The order is paid from the balance: its total is present and 0.
  bool isFree() const;

  // The texts that follow the state.
  QString payTitle() const;
  QString note() const;
  QString chipText() const;

  void chooseMethod(qint64 id);

  // What the page shows, for tests; rebuilt with every change.
  struct Parts {
    QWidget* empty = nullptr;  // the loading or error card
    StyledButton* retry = nullptr;
    QList<SelectTile*> methods;
    StyledButton* pay = nullptr;
    StyledButton* check = nullptr;
    StyledButton* backToOrders = nullptr;
    StyledButton* cancel = nullptr;
    QStringList rows;  // "key value" of each key-value row
  };
  const Parts& parts() const { return parts_; }

 private:
  static QCoro::Task<> cancelAction(QPointer<CashierPage> page, QPointer<AppModel> model,
                                    QString tradeNo);
  QCoro::Task<> waitLoop(int generation);
  // Ends a paid order: toast, refresh, the account page with the order list.
  void done();
  void showClosed();
  bool isTopUp() const;
  QWidget* orderCard();
  void addRow(QVBoxLayout* column, const QString& key, const QString& value, bool good = false);
  void refresh();
  void rebuild();
  // The card's controls in a fixed order, absent ones as null.
  QList<QWidget*> controls() const;

  AppModel& m_;
  const QString tradeNo_;
  const AutoPay autoPay_;
  // The cancel confirmation this page opened; null when none.
  QUuid cancelDialog_;
  qint64 method_;
  std::optional<Order> order_;
  std::optional<QList<PayMethod>> methods_;
  std::optional<QString> loadError_;
  bool paying_ = false;
  bool launched_ = false;
  bool polling_ = false;
  int pollGeneration_ = 0;

  QVBoxLayout* body_ = nullptr;
  Parts parts_;
};
