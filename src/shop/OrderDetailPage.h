#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AppModel;
class OrderDetailView;

// The sub-page "订单详情": the order's details on a card. The cashier puts it
// in its own place when the order turns out closed, and after cancelling.
class OrderDetailPage : public QWidget {
  Q_OBJECT

 public:
  OrderDetailPage(AppModel& m, const QString& tradeNo, QWidget* parent = nullptr);

  static std::function<QWidget*()> factory(AppModel& m, const QString& tradeNo);

  OrderDetailView* view() const { return view_; }

 private:
  OrderDetailView* view_;
};
