#pragma once

#include "core/WalletModels.h"

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class ErrorLine;
class PlainField;
class QVBoxLayout;
class StyledButton;

// Redeems a gift card: the code is checked first and what the card grants
// is shown; the user then confirms. A provider that cannot preview is told
// apart by the check, and the card is then redeemed blind. Only the code that
// was checked is ever redeemed: editing the field takes the preview away.
class GiftCardDialog : public QWidget {
  Q_OBJECT

 public:
  explicit GiftCardDialog(AppModel& m, QWidget* parent = nullptr);

  // Width 460, not locked.
  static void open(AppModel& m);

  QCoro::Task<> check();
  QCoro::Task<> redeem(QString code);

  QString code() const { return code_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  bool redeeming() const { return redeeming_; }
  const std::optional<GiftPreview>& preview() const { return preview_; }
  const std::optional<QString>& noPreview() const { return noPreview_; }
  const std::optional<GiftResult>& result() const { return result_; }

  PlainField* codeField() const { return field_; }
  StyledButton* checkButton() const { return checkButton_; }
  // The confirm button of the panel shown (null when none offers one).
  StyledButton* redeemButton() const { return redeemButton_; }
  // The texts of the panel shown, top to bottom.
  QStringList panelTexts() const;

 private:
  void codeEdited(const QString& text);
  void rebuildPanel();
  QWidget* resultPanel(const GiftResult& result);
  QWidget* noPreviewPanel(const QString& code);
  QWidget* previewPanel(const GiftPreview& preview);
  void addRewards(QVBoxLayout* stack, const std::optional<GiftRewards>& rewards);
  void setError(const std::optional<QString>& error);

  AppModel& m_;
  QUuid id_;
  QString code_;
  std::optional<QString> error_;
  bool busy_ = false;
  bool redeeming_ = false;
  std::optional<GiftPreview> preview_;
  // The trimmed code that the shown preview belongs to.
  QString previewedCode_;
  std::optional<QString> noPreview_;
  std::optional<GiftResult> result_;
  PlainField* field_;
  ErrorLine* errorLine_;
  StyledButton* checkButton_;
  StyledButton* redeemButton_ = nullptr;
  QVBoxLayout* panelSlot_;
};
