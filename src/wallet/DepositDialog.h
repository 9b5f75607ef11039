#pragma once

#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class ErrorLine;
class PlainField;
class ShopDialogButtons;
class StyledButton;

// Tops up the balance: an amount (a preset or typed), a top-up order placed
// with the core, and the cashier page, where the user pays it. Closes only
// itself.
class DepositDialog : public QWidget {
  Q_OBJECT

 public:
  // The preset amounts in whole yuan.
  static const QList<qint64>& presets();

  DepositDialog(AppModel& m, qint64 balance, QWidget* parent = nullptr);

  // Width 440, not locked.
  static void open(AppModel& m, qint64 balance);

  QString amount() const { return amount_; }
  const std::optional<QString>& error() const { return error_; }
  bool working() const { return working_; }
  PlainField* amountField() const { return field_; }
  const QList<StyledButton*>& chips() const { return chips_; }
  ShopDialogButtons* buttons() const { return buttons_; }
  // Whether the preset chip at index is drawn selected.
  bool chipSelected(int index) const;

  QCoro::Task<> pay();

 private:
  void choosePreset(qint64 yuan);
  void refreshChips();
  void setError(const std::optional<QString>& error);
  void setWorking(bool working);

  AppModel& m_;
  QUuid id_;
  const qint64 balance_;
  QString amount_;
  std::optional<QString> error_;
  bool working_ = false;
  QList<StyledButton*> chips_;
  PlainField* field_;
  ErrorLine* errorLine_;
  ShopDialogButtons* buttons_;
};
