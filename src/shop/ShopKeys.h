#pragma once

#include <QString>

// The page-cache entries of the shop. Each entry is stored
// with exactly the type its readers ask for, or a typed read finds nothing:
//   "plans"      QList<StorePlan>
//   "orders"     QList<Order> (the order list page's), or PendingOrders (the
//                home screen's and account page's part of it)
//   "paymethods" QList<PayMethod>
//   "planChange" qint64
namespace ShopKeys {

inline QString plans() {
  return QStringLiteral("plans");
}
inline QString orders() {
  return QStringLiteral("orders");
}
inline QString payMethods() {
  return QStringLiteral("paymethods");
}
inline QString planChange() {
  return QStringLiteral("planChange");
}

}  // namespace ShopKeys
