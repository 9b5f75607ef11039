#pragma once

#include "core/NetworkModels.h"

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
  // A page that goes (the settings page when the rules page covers it) takes
  // its store with it in the main thread's turn: the document and the
  // listing, thousands of rules each, are freed on the core link's workers.
  ~AdvancedStore() override;

  // The last document and bindable node tags read from the core.
  const std::optional<AdvancedState>& state() const { return state_; }  // stateChanged
  // The last rule listing read from the core.
  const std::optional<RulesInfo>& rules() const { return rules_; }  // rulesChanged
  // The last listing was too large for the core link: rules() holds an empty
  // one, and the page says so instead of listing the default rules.
  bool rulesTooLarge() const { return rulesTooLarge_; }  // rulesChanged
  bool loading() const { return loading_; }
  // A save of this store is waiting for its turn or in flight.
  bool saving() const { return saving_ > 0; }

  // Reads the document and, with withRules, the rule listing. Does nothing
  // while a load or save runs. Failures: kind "auth" ends the sign-in, others
  // become a toast. Never throws.
  QCoro::Task<> load(AppModel& model, bool withRules);

  // Writes the whole document (keys this client does not know go back as the
  // core sent them), shows it at once, and reconnects a connected tunnel so
  // the change takes effect. Throws the core's error; the shown edit stays.
  //
  // Saves reach the core one after another, in the order they were asked
  // for, across every store of the model: two quick edits (a switch flipped
  // twice, a rule moved twice) would otherwise race, and the older document
  // could land last. A save waits for the one before it, reconnect included,
  // so the tunnel also ends up with the newest document. A save goes on when
  // its page (and store) goes away meanwhile.
  //
  // True when the core took the document within the sign-in the save was
  // asked in. False when that sign-in ended first: a save still waiting in
  // line is dropped unsent, and an answer that comes after it is not
  // reported, failure or success, so the caller says nothing either.
  QCoro::Task<bool> save(AppModel& model, AdvancedSettings settings);

  // What a save came to, for the pages and dialogs that report it themselves.
  struct SaveOutcome {
    // The core took the document within the sign-in it was asked in.
    bool saved = false;
    // The failure's text. None when saved, and none when the sign-in ended
    // first: then there is nothing to report.
    std::optional<QString> failure;
  };
  // save() that never throws. Every kind of failure alike: a save that fails
  // does not end the sign-in.
  QCoro::Task<SaveOutcome> trySave(AppModel& model, AdvancedSettings settings);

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
  bool rulesTooLarge_ = false;
  bool loading_ = false;
  int saving_ = 0;
};
