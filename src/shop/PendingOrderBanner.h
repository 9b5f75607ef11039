#pragma once

#include "core/ShopModels.h"

#include <QWidget>

#include <optional>

class AppModel;
class HoverButton;
class TextLabel;

// A one-line strip under the home screen's connection card that points to an
// order still waiting for payment and leads to its cashier. It reads only the
// cached order list (the connection card keeps it fresh, and while the banner
// shows, the shop's pending-order watch) and hides itself, with the space
// above it, while no order waits.
class PendingOrderBanner : public QWidget {
  Q_OBJECT

 public:
  explicit PendingOrderBanner(AppModel& m, QWidget* parent = nullptr);

  // The order shown; none while hidden.
  const std::optional<Order>& order() const { return order_; }
  QString text() const;
  HoverButton* strip() const { return strip_; }
  TextLabel* label() const { return label_; }

  void refresh();

 private:
  void open();

  AppModel& m_;
  std::optional<Order> order_;
  HoverButton* strip_;
  TextLabel* label_;
};
