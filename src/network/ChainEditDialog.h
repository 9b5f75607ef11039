#pragma once

#include "network/ExitRuleDraft.h"

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class AdvancedStore;
class AppModel;
class FormSection;
class NodeRowsView;
class QAbstractButton;
class QLineEdit;
class Segmented;
class StyledButton;
class TextLabel;
class WindowsSwitch;

// The dialog in which the user makes or edits one exit rule: an exit proxy
// (SOCKS5 or HTTP, with optional credentials, TLS for HTTP) and the nodes
// whose traffic leaves through it. Only tags no other rule holds can be
// chosen; the others are listed apart with the rule that holds them. It saves
// the whole document through the page's store, closes itself (only itself)
// on success, and shows any failure inside.
class ChainEditDialog : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    TextLabel* title = nullptr;
    QWidget* form = nullptr;
    QLineEdit* name = nullptr;
    Segmented* type = nullptr;
    QLineEdit* host = nullptr;
    QLineEdit* port = nullptr;
    WindowsSwitch* auth = nullptr;
    QWidget* usernameRow = nullptr;
    QLineEdit* username = nullptr;
    QWidget* passwordRow = nullptr;
    QLineEdit* password = nullptr;
    QWidget* tlsRow = nullptr;
    WindowsSwitch* tls = nullptr;
    TextLabel* figure = nullptr;
    StyledButton* selectAll = nullptr;
    NodeRowsView* freeRows = nullptr;
    QAbstractButton* boundToggle = nullptr;  // absent when no tag is held elsewhere
    NodeRowsView* boundRows = nullptr;
    TextLabel* error = nullptr;
    StyledButton* cancel = nullptr;
    StyledButton* save = nullptr;
  };

  ChainEditDialog(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedState state,
                  std::optional<ChainRule> rule, QWidget* parent = nullptr);

  // Opens the dialog 460 wide, not locked.
  static void open(AppModel& m, std::shared_ptr<AdvancedStore> store, AdvancedState state,
                   std::optional<ChainRule> rule);

  // The form's height in a dialog slot that offers `room`, when the header
  // and the buttons take `chrome` of it: the rest, within 220 and 440; 440
  // outside a dialog slot.
  static int formHeight(std::optional<int> room, int chrome);

  const ExitRuleDraft& draft() const { return draft_; }
  const std::optional<QString>& error() const { return error_; }
  bool working() const { return working_; }
  const Parts& parts() const { return parts_; }

  QCoro::Task<> save();
  void cancel();

 protected:
  bool event(QEvent* event) override;

 private:
  // Sizes the form to the room the window gives the dialog now.
  void fitForm();
  // Brings a shown error into sight: it sits at the end of the scrolling form.
  void revealError();
  void focusOn(ExitRuleDraft::Failure::Field field);
  QWidget* buildHeader();
  QWidget* buildProxySection();
  QWidget* buildNodeSection();
  QWidget* buildButtons();
  void refresh();

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  QUuid id_;
  ExitRuleDraft draft_;
  bool showBound_ = false;
  std::optional<QString> error_;
  bool working_ = false;
  Parts parts_;
  FormSection* proxy_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* buttons_ = nullptr;
};
