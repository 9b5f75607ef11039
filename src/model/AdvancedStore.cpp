#include "model/AdvancedStore.h"

#include "base/L.h"
#include "model/AppModel.h"

#include <QPointer>

AdvancedStore::AdvancedStore(QObject* parent) : QObject(parent) {}

void AdvancedStore::setState(const std::optional<AdvancedState>& state) {
  state_ = state;
  emit stateChanged();
  emit changed();
}

void AdvancedStore::setRules(const std::optional<RulesInfo>& rules) {
  rules_ = rules;
  emit rulesChanged();
  emit changed();
}

QCoro::Task<> AdvancedStore::load(AppModel& model, bool withRules) {
  if (loading_ || saving_) co_return;
  // The page (and its store) may go away while a read is in flight.
  QPointer<AdvancedStore> self(this);
  QPointer<AppModel> owner(&model);
  const quint64 generation = model.signInGeneration();
  loading_ = true;
  std::exception_ptr error;
  try {
    AdvancedState answer = co_await model.core.send<AdvancedState>(QStringLiteral("GET"),
                                                                   QStringLiteral("/v1/advanced"));
    if (!self) co_return;
    // A save that began meanwhile wins: its edit stays on screen.
    if (!saving_) setState(answer);
    if (withRules) {
      if (!owner) {
        loading_ = false;
        co_return;
      }
      RulesInfo listing =
          co_await owner->core.send<RulesInfo>(QStringLiteral("GET"), QStringLiteral("/v1/rules"));
      if (!self) co_return;
      setRules(listing);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  loading_ = false;
  if (error && owner) owner->showFailure(error, generation);
}

QCoro::Task<> AdvancedStore::save(AppModel& model, AdvancedSettings settings) {
  QPointer<AdvancedStore> self(this);
  QPointer<AppModel> owner(&model);
  saving_ = true;
  if (state_) {
    AdvancedState shown = *state_;
    shown.settings = settings;
    setState(shown);
  }
  try {
    co_await model.core.send<AdvancedOK>(QStringLiteral("POST"), QStringLiteral("/v1/advanced"),
                                         CoreBody(settings));
  } catch (...) {
    if (self) saving_ = false;
    throw;
  }
  if (owner) co_await owner->reconnectIfConnected();
  if (self) saving_ = false;
}

QString AdvancedStore::targetText(const std::optional<QString>& target) {
  if (target == QStringLiteral("direct")) return L::translate(QStringLiteral("直连"));
  if (target == QStringLiteral("block")) return L::translate(QStringLiteral("拒绝访问"));
  return L::translate(QStringLiteral("代理"));
}
