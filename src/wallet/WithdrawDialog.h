#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class ErrorLine;
class LookSelect;
class PlainField;
class ShopDialogButtons;

// Files a withdrawal of invitation commission, which the provider handles by
// hand: a method of the provider's list and the receiving account, sent as
// they stand (the core judges them). `done` runs after a success. Closes only
// itself.
class WithdrawDialog : public QWidget {
  Q_OBJECT

 public:
  WithdrawDialog(AppModel& m, QStringList methods, std::function<void()> done, QWidget* parent = nullptr);

  // Width 420, not locked.
  static void open(AppModel& m, QStringList methods, std::function<void()> done);

  QString method() const { return method_; }
  QString account() const { return account_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  LookSelect* methodSelect() const { return select_; }
  PlainField* accountField() const { return field_; }
  ShopDialogButtons* buttons() const { return buttons_; }

  QCoro::Task<> submit();

 private:
  void setError(const std::optional<QString>& error);
  void setBusy(bool busy);

  AppModel& m_;
  QUuid id_;
  const QStringList methods_;
  std::function<void()> done_;
  QString method_;
  QString account_;
  std::optional<QString> error_;
  bool busy_ = false;
  LookSelect* select_;
  PlainField* field_;
  ErrorLine* errorLine_;
  ShopDialogButtons* buttons_;
};
