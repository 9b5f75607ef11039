/*
 * Wraps an OrderDetailView, in its non-dialog form, in a titled sub-page card, and offers a
 * factory that puts off building the page until it is called.
 */
#include "shop/OrderDetailPage.h"

#include "base/L.h"
#include "shop/OrderDetailView.h"
#include "shop/ShopParts.h"
#include "shop/ShopSubPage.h"

#include <QVBoxLayout>

OrderDetailPage::OrderDetailPage(AppModel& m, const QString& tradeNo, QWidget* parent)
    : QWidget(parent) {
  view_ = new OrderDetailView(m, tradeNo, false);
  auto* frame = ShopParts::stack(this);
  frame->addWidget(new ShopSubPage(m, L::translate("订单详情"), QString(), nullptr,
                                   ShopParts::centeredCard(view_, 560, 24, 22)));
}

std::function<QWidget*()> OrderDetailPage::factory(AppModel& m, const QString& tradeNo) {
  // Held by pointer, so the model must outlive the factory; tradeNo is copied.
  AppModel* model = &m;
  return [model, tradeNo]() -> QWidget* { return new OrderDetailPage(*model, tradeNo); };
}
