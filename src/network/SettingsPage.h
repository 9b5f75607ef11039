#pragma once

#include "core/NetworkModels.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AdvancedStore;
class AppModel;
class CardDivider;
class LanShareRow;
class LookPickerRow;
class LookRow;
class LookSwitchRow;
class QVBoxLayout;
class RowsCard;

// The top-level page "软件设置": connecting at sign-in, launch at login, the
// core's keep-connected mode, LAN sharing, appearance and language, and the
// ways to the rules, exit chain and log pages and the about dialog. The page
// reads the user defaults, the login item, its own settings store and one
// core call of its own; it keeps nothing in the model's page cache.
class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    LookSwitchRow* autoConnect = nullptr;
    LookSwitchRow* loginItem = nullptr;
    LookSwitchRow* keep = nullptr;
    CardDivider* keepDivider = nullptr;
    LanShareRow* lan = nullptr;
    LookPickerRow* appearance = nullptr;
    LookPickerRow* language = nullptr;
    LookRow* rules = nullptr;
    LookRow* chain = nullptr;
    LookRow* logs = nullptr;
    LookRow* about = nullptr;
  };

  explicit SettingsPage(AppModel& m, QWidget* parent = nullptr);
  ~SettingsPage() override;

  const std::shared_ptr<AdvancedStore>& store() const { return adv_; }
  const Parts& parts() const { return parts_; }
  bool loginItem() const { return loginItem_; }
  const std::optional<KeepConnectedState>& keep() const { return keep_; }
  QString lanPort() const { return lanPort_; }

  // The view task: the login item, the settings document, the keep-connected state.
  QCoro::Task<> load();
  void setAutoConnect(bool on);
  void setLoginItem(bool on);
  QCoro::Task<> setKeep(bool on);
  void setAppearance(const QString& theme);
  void setLanguage(const QString& code);
  // Saves LAN sharing with the port typed in the field, checking the port first.
  QCoro::Task<> saveLan(bool share);
  void copyLanAddress();

  QString rulesSub() const;
  QString chainSub() const;
  // The second line of "开机启动", worded for this platform.
  static QString loginItemSub();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The two halves of the page, one under the other: each headings over cards.
  void addLeft(QVBoxLayout* column);
  void addRight(QVBoxLayout* column);
  void refresh();
  // The rows the user defaults hold: connecting at sign-in, appearance, language.
  void refreshDefaults();
  void setLanPort(const QString& text);
  QString lanAddressText() const;

  AppModel& m_;
  std::shared_ptr<AdvancedStore> adv_;
  bool loginItem_ = false;
  QString lanPort_;
  std::optional<KeepConnectedState> keep_;
  Parts parts_;
  // The card of the keep-connected row, which comes and goes with the core's offer.
  RowsCard* startCard_ = nullptr;
};
