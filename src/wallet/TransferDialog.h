#pragma once

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class ErrorLine;
class PlainField;
class ShopDialogButtons;

// Moves invitation commission into the account balance. Opened by the
// invitation page with the commission available; `done` runs after a
// successful transfer (the page reloads its data). Closes only itself.
class TransferDialog : public QWidget {
  Q_OBJECT

 public:
  TransferDialog(AppModel& m, qint64 available, std::function<void()> done, QWidget* parent = nullptr);

  // Width 420, not locked.
  static void open(AppModel& m, qint64 available, std::function<void()> done);

  QString amount() const { return amount_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  PlainField* amountField() const { return field_; }
  ShopDialogButtons* buttons() const { return buttons_; }

  QCoro::Task<> submit();

 private:
  void setError(const std::optional<QString>& error);
  void setBusy(bool busy);

  AppModel& m_;
  QUuid id_;
  const qint64 available_;
  std::function<void()> done_;
  QString amount_;
  std::optional<QString> error_;
  bool busy_ = false;
  PlainField* field_;
  ErrorLine* errorLine_;
  ShopDialogButtons* buttons_;
};
