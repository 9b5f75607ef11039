#pragma once

#include "core/NetworkModels.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class AdvancedStore;
class AppModel;
class MenuPicker;
class QLineEdit;
class Segmented;
class StyledButton;
class TextLabel;

// The dialog in which the user adds, edits or deletes one custom rule. It
// writes back the settings document as the page held it when the dialog
// opened, with only the custom rule list changed, through the page's store,
// then closes itself (only itself) and reads the store back. A failed save
// stays in the dialog with everything typed.
class RuleEditDialog : public QWidget {
  Q_OBJECT

 public:
  using Options = QList<QPair<QString, QString>>;  // stored value, untranslated label

  // The match types in picker order and the actions in segment order.
  static const Options& types();
  static const Options& targets();
  // The prompt of the content field for a match type (not translated).
  static QString example(const QString& type);

  // The rule list a save writes: with remove, every rule of that id gone;
  // else the rule with its content trimmed of blanks and tabs, in place of the
  // rule with its id or at the end. None when the content is blank.
  static std::optional<QList<CustomRule>> edited(QList<CustomRule> rules, const CustomRule& rule,
                                                 bool remove);

  struct Parts {
    TextLabel* title = nullptr;
    MenuPicker* type = nullptr;
    QLineEdit* value = nullptr;
    Segmented* target = nullptr;
    TextLabel* error = nullptr;
    QWidget* errorBox = nullptr;  // the error line and the space above it
    QWidget* form = nullptr;
    StyledButton* remove = nullptr;  // absent for a new rule
    StyledButton* cancel = nullptr;
    StyledButton* save = nullptr;
  };

  RuleEditDialog(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedSettings settings,
                 std::optional<CustomRule> rule, QWidget* parent = nullptr);

  // Opens the dialog 480 wide, not locked.
  static void open(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedSettings settings,
                   std::optional<CustomRule> rule);

  bool isNew() const { return isNew_; }
  const CustomRule& rule() const { return rule_; }
  const std::optional<QString>& error() const { return error_; }
  bool working() const { return working_; }
  const Parts& parts() const { return parts_; }

  QCoro::Task<> save(bool remove);
  void cancel();

 private:
  void build();
  QWidget* buildForm();
  QWidget* buildButtons();
  void refresh();

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  const AdvancedSettings settings_;
  const bool isNew_;
  QUuid id_;
  CustomRule rule_;
  std::optional<QString> error_;
  bool working_ = false;
  Parts parts_;
};
