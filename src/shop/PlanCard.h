#pragma once

#include "core/ShopModels.h"

#include <QWidget>

class AppModel;
class StyledButton;

// One plan of the store: its name (with "当前套餐" on the user's plan), its
// description (the panel's HTML or up to eight feature lines), the price of
// its first purchasable period and one button that opens the checkout.
class PlanCard : public QWidget {
  Q_OBJECT

 public:
  PlanCard(AppModel& m, StorePlan plan, QWidget* parent = nullptr);

  const StorePlan& plan() const { return plan_; }
  StyledButton* button() const { return button_; }
  QString priceText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* nameRow();
  QWidget* description();
  QWidget* priceRow();
  static QString periodSuffix(const std::optional<QString>& label);

  AppModel& m_;
  const StorePlan plan_;
  StyledButton* button_ = nullptr;
};
