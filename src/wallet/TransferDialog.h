#pragma once

#include "wallet/CommissionDialog.h"

class PlainField;

// Moves invitation commission into the account balance. Opened by the
// invitation page with the commission available; `done` runs after a
// successful transfer (the page reloads its data).
class TransferDialog : public CommissionDialog {
  Q_OBJECT

 public:
  TransferDialog(AppModel& m, qint64 available, std::function<void()> done, QWidget* parent = nullptr);

  // Width 420, not locked.
  static void open(AppModel& m, qint64 available, std::function<void()> done);

  QString amount() const { return amount_; }
  PlainField* amountField() const { return field_; }

  QCoro::Task<> submit() override;

 private:
  const qint64 available_;
  QString amount_;
  PlainField* field_;
};
