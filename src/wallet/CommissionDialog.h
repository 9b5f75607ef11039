#pragma once

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class ErrorLine;
class QVBoxLayout;
class ShopDialogButtons;

// What the commission dialogs (transfer and withdrawal) share: the frame,
// the error line, the confirm row with its busy state, and the way a request
// ends. A success closes the dialog (only this one), shows its toast and runs
// `done`, also after the user dismissed the dialog; a failure of any kind,
// "auth" included, stays in the error line.
class CommissionDialog : public QWidget {
  Q_OBJECT

 public:
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  ShopDialogButtons* buttons() const { return buttons_; }

  virtual QCoro::Task<> submit() = 0;

 protected:
  CommissionDialog(AppModel& m, std::function<void()> done, QWidget* parent);

  // The fields go between the title block and the error line.
  QVBoxLayout* fields() const { return fields_; }
  // Adds the error line and the button row under the fields.
  void finishLayout(const QString& confirm);

  void setError(const std::optional<QString>& error);
  // Sends the request under the busy flag and ends it as described above;
  // the account is reloaded after a success when asked.
  QCoro::Task<> send(QCoro::Task<> request, QString toast, bool reloadAccount);

  AppModel& m_;

 private:
  void setBusy(bool busy);

  QUuid id_;
  std::function<void()> done_;
  std::optional<QString> error_;
  bool busy_ = false;
  QVBoxLayout* fields_;
  ErrorLine* errorLine_ = nullptr;
  ShopDialogButtons* buttons_ = nullptr;
};
