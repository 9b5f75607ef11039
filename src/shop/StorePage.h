#pragma once

#include "core/ShopModels.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppModel;
class EmptyCard;
class PlanCard;
class QVBoxLayout;

// The top-level page "商店": the provider's plans as cards in a grid of at
// most two columns, each leading to the checkout; the header leads to the
// order list and to support. The list comes through the page cache ("plans",
// fresh for 300 s) and is loaded again when that entry goes away while a
// list is shown, which the plan-change follow-up does after a purchase.
class StorePage : public QWidget {
  Q_OBJECT

 public:
  explicit StorePage(AppModel& m, QWidget* parent = nullptr);

  QCoro::Task<> load();

  const std::optional<QList<StorePlan>>& plans() const { return plans_; }
  const std::optional<QString>& error() const { return error_; }
  bool loading() const { return loading_; }
  QList<PlanCard*> cards() const { return cards_; }
  EmptyCard* emptyCard() const { return empty_; }

 private:
  QWidget* header();
  // Runs after the work that announced a change of the model has finished.
  void checkDropped();
  void showPlans(const QList<StorePlan>& plans);
  void refresh();

  AppModel& m_;
  std::optional<QList<StorePlan>> plans_;
  std::optional<QString> error_;
  bool tooLarge_ = false;  // the plan list was refused for its size
  bool loading_ = false;
  bool checkQueued_ = false;

  QVBoxLayout* content_;
  EmptyCard* empty_ = nullptr;
  QList<PlanCard*> cards_;
};
