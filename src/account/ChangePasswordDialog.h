#pragma once

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class LookTextField;
class StyledButton;
class TextLabel;

// The dialog in which a signed-in user replaces the password: the current one
// once, the new one twice. Checks the fields, sends one request, and on
// success closes itself (only itself: a dialog opened since stays) with a
// toast. Built by the dialog host from the factory the account page gives
// AppModel::showDialog; it takes its identity from the slot as it is built.
class ChangePasswordDialog : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    LookTextField* old = nullptr;
    LookTextField* pw = nullptr;
    LookTextField* again = nullptr;
    TextLabel* error = nullptr;
    StyledButton* cancel = nullptr;
    StyledButton* submit = nullptr;
  };

  explicit ChangePasswordDialog(AppModel& model, QWidget* parent = nullptr);

  // What the account page hands to AppModel::showDialog (width 420, not locked).
  static void open(AppModel& model);

  QString old() const { return old_; }
  QString pw() const { return pw_; }
  QString again() const { return again_; }
  const std::optional<QString>& error() const { return error_; }
  bool working() const { return working_; }
  const Parts& parts() const { return parts_; }

  QCoro::Task<> submit();
  void cancel();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  // Shows a failed check and hands the focus to the field it names.
  void fail(const QString& message, QWidget* field);

  AppModel& m_;
  QUuid id_;
  QString old_;
  QString pw_;
  QString again_;
  std::optional<QString> error_;
  bool working_ = false;
  Parts parts_;
};
