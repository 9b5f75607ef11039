/*
 * Mirrors the shop's pending order in a clickable strip. refresh() runs once at construction and
 * again through ShownRefresh on AppModel::changed; it copies the result of
 * ShopActions::pendingOrder() into order_, from which the text, the visibility and the target of a
 * click all follow. While there is an order, refresh() also calls watchPendingOrder(). A click
 * pushes the cashier for that order's trade number.
 */
#include "shop/PendingOrderBanner.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "richtext/HTML.h"
#include "shop/CashierPage.h"
#include "shop/ShopActions.h"
#include "shop/ShopParts.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/page/ShownRefresh.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The clickable strip: Theme.accentSoft, Theme.border while hovered, with a
// hairline outline. What it holds is in Theme::softInk, readable on both.
class Strip : public HoverButton {
 public:
  Strip(std::function<void()> action, QWidget* row) : HoverButton(std::move(action)) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(15, 12, 15, 12);
    box->addWidget(row);
    adoptChildren();
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::fill(p, rect(), 10, hovered() ? Theme::border() : Theme::accentSoft());
    Paint::stroke(p, rect(), 10, Theme::border());
  }
};

}  // namespace

PendingOrderBanner::PendingOrderBanner(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  auto* icon = new SymbolView(QStringLiteral("doc.text"), 13, Theme::softInk);
  icon->setFixedWidth(15);
  line->addWidget(icon);
  line->addSpacing(8);
  label_ = ShopParts::text(QString(), 12, QFont::Medium, Theme::softInk);
  // An ignored width hint keeps a long order title from widening the banner; the stretch below
  // gives the label whatever room is left.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  line->addWidget(label_, 1);
  line->addSpacing(12);
  line->addWidget(ShopParts::text(L::translate("继续支付"), 12, QFont::DemiBold, Theme::softInk));
  line->addSpacing(4);
  line->addWidget(
      new SymbolView(QStringLiteral("chevron.right"), 10, Theme::softInk, Icon::Weight::Semibold));

  // open() reads order_ at the time of the click, so the strip need not be rebuilt when another
  // order takes its place.
  strip_ = new Strip([this] { open(); }, row);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 0);
  column->addWidget(strip_);

  // The order list lives in the page cache, which announces itself.
  (new ShownRefresh(this, [this] { refresh(); }))->on(&m_, &AppModel::changed);
  refresh();
}

QString PendingOrderBanner::text() const {
  // Without an order the text is empty, which also clears the label in refresh().
  if (!order_) return {};
  return L::format("有一笔待支付订单 · %s", HTML::plain(order_->title())) + QStringLiteral(" · ") +
         Format::money(order_->total.value_or(0));
}

void PendingOrderBanner::refresh() {
  ShopActions& actions = ShopActions::of(m_);
  order_ = actions.pendingOrder();
  const QString shown = text();
  // The model's signal can come without any change to this order; the label is then left
  // untouched.
  if (label_->text() != shown) label_->setText(shown);
  setVisible(order_.has_value());
  // Paid in the browser meanwhile? The banner must not invite a second payment.
  if (order_) actions.watchPendingOrder(this);
}

void PendingOrderBanner::open() {
  // With no order there is no trade number to open, and the click does nothing.
  if (order_) m_.push(CashierPage::factory(m_, order_->trade_no, false, -1));
}
