#pragma once

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class BoxField;
class Segmented;
class StyledButton;
class TextEditorBox;
class TextLabel;

// The form for a new support ticket: a subject, one of three priorities and a
// description, sent exactly as typed (the core judges them). On success it
// closes itself (only itself: a dialog opened since stays), confirms with a
// toast and runs onDone; a refusal stays in its error line with everything
// typed. Built by the dialog host, from which it takes its identity.
class NewTicketDialog : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    BoxField* subject = nullptr;
    Segmented* level = nullptr;
    TextEditorBox* message = nullptr;
    TextLabel* error = nullptr;
    StyledButton* cancel = nullptr;
    StyledButton* submit = nullptr;
  };

  NewTicketDialog(AppModel& m, std::function<void()> onDone, QWidget* parent = nullptr);

  QString subject() const { return subject_; }
  qint64 level() const { return level_; }
  QString message() const { return message_; }
  const std::optional<QString>& error() const { return error_; }
  bool busy() const { return busy_; }
  const Parts& parts() const { return parts_; }

  QCoro::Task<> submit();
  void cancel();

 private:
  void refresh();

  AppModel& m_;
  QUuid id_;
  std::function<void()> onDone_;
  QString subject_;
  qint64 level_ = 1;
  QString message_;
  std::optional<QString> error_;
  bool busy_ = false;
  Parts parts_;
};
