#pragma once

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class ShopDialogButtons;
class TextLabel;

// Asks the user to confirm an operation, runs it when confirmed, shows a
// failure inside the dialog and closes the dialog on success. A failure of
// kind "auth" closes it and ends the sign-in.
class ShopConfirmDialog : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<QCoro::Task<>()>;

  ShopConfirmDialog(AppModel& m, const QString& title, const QString& message, const QString& confirm,
                    Action action, QWidget* parent = nullptr);

  // Builds the dialog while the model lives, nothing after.
  static std::function<QWidget*()> factory(AppModel& m, QString title, QString message, QString confirm,
                                           Action action);
  // Opens the dialog in the model's dialog slot, at the width of a confirmation.
  // Answers the dialog's identity, for an owner that closes it itself.
  static QUuid open(AppModel& m, QString title, QString message, QString confirm, Action action);
  // Installs the dialog as the model's conflict confirmation.
  static void install(AppModel& m);

  bool working() const { return working_; }
  std::optional<QString> error() const { return error_; }
  ShopDialogButtons* buttons() const { return buttons_; }
  TextLabel* errorLabel() const { return errorLabel_; }

  // The confirm button's step: ignored while working.
  void confirm();

 private:
  QCoro::Task<> run();
  void setWorking(bool working);
  void setError(const std::optional<QString>& error);

  AppModel& m_;
  QUuid id_;
  Action action_;
  bool working_ = false;
  std::optional<QString> error_;
  ShopDialogButtons* buttons_;
  QWidget* errorBox_;
  TextLabel* errorLabel_;
};
