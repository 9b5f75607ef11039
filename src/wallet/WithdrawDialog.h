#pragma once

#include "wallet/CommissionDialog.h"

#include <QStringList>

class LookSelect;
class PlainField;

// Files a withdrawal of invitation commission, which the provider handles by
// hand: a method of the provider's list and the receiving account, sent as
// they stand (the core judges them). `done` runs after a success.
class WithdrawDialog : public CommissionDialog {
  Q_OBJECT

 public:
  WithdrawDialog(AppModel& m, QStringList methods, std::function<void()> done, QWidget* parent = nullptr);

  // Width 420, not locked.
  static void open(AppModel& m, QStringList methods, std::function<void()> done);

  QString method() const { return method_; }
  QString account() const { return account_; }
  LookSelect* methodSelect() const { return select_; }
  PlainField* accountField() const { return field_; }

  QCoro::Task<> submit() override;

 private:
  const QStringList methods_;
  QString method_;
  QString account_;
  LookSelect* select_;
  PlainField* field_;
};
