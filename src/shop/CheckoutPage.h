#pragma once

#include "core/ShopModels.h"
#include "shop/ShopRules.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class KeyValueRow;
class PlainField;
class QVBoxLayout;
class SelectTile;
class StyledButton;
class TextLabel;

// The order confirmation for one plan: period, payment method and coupon, the
// price with the balance deducted, and the order button. A placed order hands
// over to the cashier in this page's place; an order that took effect at once
// ends with a toast and a step back. Buying another plan than the current one
// asks for confirmation first. Pushed by a plan card and by the renewal.
class CheckoutPage : public QWidget {
  Q_OBJECT

 public:
  CheckoutPage(AppModel& m, StorePlan plan, QWidget* parent = nullptr);

  static std::function<QWidget*()> factory(AppModel& m, const StorePlan& plan);

  // Payment methods: the cached list at once, refreshed after 1800 s.
  QCoro::Task<> loadMethods();
  // Asks the core about the typed code (blanks at the ends removed).
  QCoro::Task<> applyCoupon();
  // The order button: the plan-change confirmation, or place() at once.
  void submit();
  // Places the order once at a time and leaves the page.
  QCoro::Task<> place();

  // Picking a period withdraws an accepted coupon; the typed code stays.
  void choosePeriod(const QString& key);
  void chooseMethod(qint64 id);
  void setCouponCode(const QString& code);

  const StorePlan& plan() const { return plan_; }
  const std::optional<QString>& period() const { return period_; }
  const std::optional<QList<PayMethod>>& methods() const { return methods_; }
  qint64 method() const { return method_; }
  const QString& couponCode() const { return couponCode_; }
  const std::optional<Coupon>& coupon() const { return coupon_; }
  const QString& couponState() const { return couponState_; }
  bool couponOK() const { return couponOK_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  ShopRules::Charge charge() const;
  bool canOrder() const;

  // What the page shows, for tests.
  struct Parts {
    QList<SelectTile*> periods;
    QList<SelectTile*> methods;
    TextLabel* methodsNote = nullptr;
    PlainField* couponField = nullptr;
    StyledButton* useCoupon = nullptr;
    TextLabel* couponLabel = nullptr;
    KeyValueRow* price = nullptr;
    KeyValueRow* discount = nullptr;
    KeyValueRow* balance = nullptr;
    TextLabel* payable = nullptr;
    StyledButton* order = nullptr;
    TextLabel* error = nullptr;
  };
  const Parts& parts() const { return parts_; }

 private:
  static QCoro::Task<> placeFrom(QPointer<CheckoutPage> page);
  QWidget* planColumn();
  QWidget* payColumn();
  QWidget* periodTiles();
  void applyMethods(const QList<PayMethod>& methods);
  void rebuildMethods();
  void refresh();

  AppModel& m_;
  const StorePlan plan_;
  std::optional<QString> period_;
  std::optional<QList<PayMethod>> methods_;
  qint64 method_ = -1;
  QString couponCode_;
  std::optional<Coupon> coupon_;
  QString couponState_;
  bool couponOK_ = false;
  std::optional<QString> error_;
  bool busy_ = false;

  Parts parts_;
  QVBoxLayout* methodsBox_ = nullptr;
  QWidget* couponLine_ = nullptr;
  QWidget* errorLine_ = nullptr;
};
