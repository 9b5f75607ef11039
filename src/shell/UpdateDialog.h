#pragma once

#include "core/UpdateModels.h"
#include "model/AppModel.h"

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class StyledButton;
class TextLabel;
class TextLine;
class QProgressBar;

// The dialog of one update: offers the download, follows its progress and
// starts the installation. The core does the work; the dialog asks and shows.
class UpdateDialog : public QWidget {
  Q_OBJECT

 public:
  UpdateDialog(AppModel& m, UpdateInfo info, QWidget* parent = nullptr);
  ~UpdateDialog() override;

  // Opens the dialog for an answer: 460 wide, locked when the update is forced.
  static void present(AppModel& m, const UpdateInfo& info);
  static ViewFactory factory(AppModel& m, const UpdateInfo& info);
  // Installs the dialog as the model's quiet update check offer.
  static void install(AppModel& m);

  struct Names {
    QString next;
    QString current;
  };
  static Names names(const UpdateInfo& info);
  static QString text(const UpdateInfo& info);
  // A ready download counts only when the core says its checksum was verified.
  static bool verified(const UpdateInfo& info);
  static double progress(const UpdateInfo& info, bool installing);
  static QString status(const UpdateInfo& info, bool installing);
  static QString primaryTitle(const UpdateInfo& info, bool installing);
  static bool progressShown(const UpdateInfo& info, bool installing);
  static std::optional<QString> errorLine(const std::optional<QString>& error,
                                          const UpdateInfo& info);

  const UpdateInfo& info() const { return info_; }
  bool busy() const { return busy_; }
  bool installing() const { return installing_; }
  StyledButton* primaryButton() const { return primary_; }
  StyledButton* laterButton() const { return later_; }
  QWidget* closeButton() const { return close_; }
  QString shownError() const;
  QString shownStatus() const;

  QCoro::Task<> primary();
  // One pass of the watch loop (every 0.5 s while shown).
  QCoro::Task<> watchOnce();

 private:
  void refresh();
  void close();

  AppModel& m_;
  QUuid id_;
  UpdateInfo info_;
  bool busy_ = false;
  bool installing_ = false;
  bool watching_ = false;
  std::optional<QString> error_;
  std::unique_ptr<Clock::Repeater> watch_;

  TextLine* title_;
  QWidget* close_;
  TextLabel* text_;
  QWidget* progressBox_;
  QWidget* bar_;
  TextLabel* status_;
  TextLabel* errorLabel_;
  StyledButton* later_;
  StyledButton* primary_;
};
