#pragma once

#include "core/ShopModels.h"

#include <QList>
#include <QString>

#include <optional>

// What the home screen and the account page keep of the order list: the
// first order awaiting payment and the order the pending-order watch
// follows, in the list's order. Made on the worker that decoded the list, so
// the rest of thousands of orders is freed there and never held for a banner.
struct PendingOrders {
  QList<Order> kept;  // at most two orders

  // From the whole list; watched is the trade number of the order the watch
  // follows (empty for none).
  static PendingOrders of(QList<Order> orders, const QString& watched);

  // The first kept order awaiting payment, as it was the list's first.
  std::optional<Order> pending() const;
};
