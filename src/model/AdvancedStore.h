#pragma once

#include "core/AdvancedModels.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class AppModel;

// The advanced-settings document (custom rules, exit chains, LAN sharing) and
// the rule listing, for one rules, exit-chain or settings page; each such page
// creates its own store. Main thread only.
class AdvancedStore : public QObject {
  Q_OBJECT

 public:
  explicit AdvancedStore(QObject* parent = nullptr);

  // The last document and bindable node tags read from the core.
  const std::optional<AdvancedState>& state() const { return state_; }  // stateChanged
  // The last rule listing read from the core.
  const std::optional<RulesInfo>& rules() const { return rules_; }  // rulesChanged
  bool loading() const { return loading_; }
  bool saving() const { return saving_; }

  // Reads the document and, with withRules, the rule listing. Does nothing
  // while a load or save runs. Failures: kind "auth" ends the sign-in, others
  // become a toast. Never throws.
  QCoro::Task<> load(AppModel& model, bool withRules);

  // Writes the whole document (keys this client does not know go back as the
  // core sent them), shows it at once, and reconnects a connected tunnel so
  // the change takes effect. Throws the core's error; the shown edit stays.
  QCoro::Task<> save(AppModel& model, AdvancedSettings settings);

  // "直连", "拒绝访问" or "代理", translated.
  static QString targetText(const std::optional<QString>& target);

 signals:
  void stateChanged();
  void rulesChanged();
  void changed();

 private:
  void setState(const std::optional<AdvancedState>& state);
  void setRules(const std::optional<RulesInfo>& rules);

  std::optional<AdvancedState> state_;
  std::optional<RulesInfo> rules_;
  bool loading_ = false;
  bool saving_ = false;
};
