#include "shop/PlanCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "richtext/HTML.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "shop/CheckoutPage.h"
#include "shop/ShopParts.h"
#include "shop/ShopRules.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Chip.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/paint/Card.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

PlanCard::PlanCard(AppModel& m, StorePlan plan, QWidget* parent)
    : QWidget(parent), m_(m), plan_(std::move(plan)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(22, 20, 22, 20);
  column->setSpacing(0);
  column->addWidget(nameRow());
  column->addSpacing(14);
  column->addWidget(description());
  column->addSpacing(16);
  column->addWidget(priceRow());
  // The grid makes every card as tall as the tallest: the rest goes below.
  column->addStretch(1);
}

QWidget* PlanCard::nameRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(
      new HTMLInlineText(plan_.name.value_or(QString()), 18, QFont::DemiBold, Theme::text, 1), 1);
  layout->addSpacing(10);
  if (plan_.current.value_or(false))
    layout->addWidget(new Chip(L::translate("当前套餐"), Theme::good));
  return row;
}

QWidget* PlanCard::description() {
  auto* area = new QWidget;
  area->setMinimumHeight(120);
  auto* layout = ShopParts::stack(area);
  if (ShopRules::showsHTML(plan_)) {
    layout->addWidget(
        new HTMLBlockView(m_, plan_.content.value_or(QString()), 12, Theme::secondary, 1.6, 0));
  } else {
    for (const QString& line : ShopRules::featureLines(plan_)) {
      auto* pair = new QWidget;
      pair->setMaximumWidth(300);
      auto* row = new QHBoxLayout(pair);
      row->setContentsMargins(0, 0, 0, 7);
      row->setSpacing(8);
      row->addWidget(
          new SymbolView(QStringLiteral("checkmark"), 11, Theme::good, Icon::Weight::Semibold), 0,
          Qt::AlignTop);
      row->addWidget(ShopParts::text(line, 12, QFont::Normal, Theme::secondary, true), 1);
      layout->addWidget(pair, 0, Qt::AlignLeft);
    }
  }
  layout->addStretch(1);
  return area;
}

QString PlanCard::priceText() const {
  const std::optional<PlanPeriod> price = plan_.fromPrice();
  if (!price) return L::translate("暂不可购买");
  return Format::price(price->amount) + periodSuffix(price->label);
}

// What follows the price: " / " and the period ("¥15 / month"). A period that
// is no stretch of time reads without the slash in some languages: its row
// then starts with a blank and brings its own joint ("¥30 one-time").
QString PlanCard::periodSuffix(const std::optional<QString>& label) {
  const QString period = L::translate(label.value_or(QString()), L::Role::price);
  if (period.startsWith(QLatin1Char(' '))) return period;
  return QStringLiteral(" / ") + period;
}

QWidget* PlanCard::priceRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (const std::optional<PlanPeriod> price = plan_.fromPrice()) {
    layout->addWidget(
        ShopParts::text(Format::price(price->amount), 24, QFont::DemiBold, Theme::text), 0,
        Qt::AlignBottom);
    layout->addWidget(
        ShopParts::text(periodSuffix(price->label), 12, QFont::Normal, Theme::text),
        0, Qt::AlignBottom);
  } else {
    layout->addWidget(
        ShopParts::text(L::translate("暂不可购买"), 12, QFont::Normal, Theme::secondary), 0,
        Qt::AlignBottom);
  }
  layout->addStretch(1);
  AppModel* model = &m_;
  const StorePlan plan = plan_;
  // Whatever the title says, the button opens the checkout of this plan.
  button_ = new StyledButton(ShopRules::actionTitle(plan_), PrimaryButtonStyle{false},
                             [model, plan] { model->push(CheckoutPage::factory(*model, plan)); });
  button_->setEnabled(ShopRules::actionEnabled(plan_));
  // One such button per plan: a reader hears which plan it is for, and then
  // what the card says of it: the price and the traffic.
  button_->setAccessibleName(button_->text() + QLatin1Char(' ') + HTML::plain(plan_.name));
  QStringList about{priceText()};
  if (plan_.traffic_gb && *plan_.traffic_gb > 0)
    about << L::format("流量 %s GB", QString::number(*plan_.traffic_gb));
  Accessibility::describe(button_, about.join(QStringLiteral(" · ")));
  layout->addWidget(button_, 0, Qt::AlignBottom);
  return row;
}

void PlanCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  Card::paintSurface(p, rect(), 16);
  Card::paintOutline(p, rect(), 16);
}
