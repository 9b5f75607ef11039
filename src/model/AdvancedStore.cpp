#include "model/AdvancedStore.h"

#include "base/L.h"
#include "core/ListRead.h"
#include "core/OffMain.h"
#include "core/Unchanged.h"
#include "model/AppModel.h"
#include "model/Tasks.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

namespace {

// The model's one line of document saves: each save waits for the one that
// was asked for before it. A child of the model, so it lives as long as the
// stores' model does, whichever page made the store.
class SaveLine : public QObject {
 public:
  static SaveLine& of(AppModel& model) {
    if (auto* line = model.findChild<SaveLine*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) return *line;
    return *new SaveLine(&model);
  }

  // The end of the last save in line; a save that finds it finished (or none,
  // which counts as finished) goes at once.
  QFuture<void> last;

 private:
  static constexpr const char* kName = "advancedSaveLine";
  explicit SaveLine(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kName)); }
};

// Whether the model still holds the sign-in of that generation.
bool sameSignIn(const QPointer<AppModel>& model, quint64 generation) {
  return model && model->signInGeneration() == generation;
}

}  // namespace

AdvancedStore::AdvancedStore(QObject* parent) : QObject(parent) {}

AdvancedStore::~AdvancedStore() {
  releaseOffMain(std::move(state_));
  releaseOffMain(std::move(rules_));
}

// The document and the listing that go may each hold thousands of rules.
void AdvancedStore::setState(const std::optional<AdvancedState>& state) {
  releaseOffMain(std::exchange(state_, state));
  emit stateChanged();
  emit changed();
}

void AdvancedStore::setRules(const std::optional<RulesInfo>& rules) {
  releaseOffMain(std::exchange(rules_, rules));
  emit rulesChanged();
  emit changed();
}

QCoro::Task<> AdvancedStore::load(AppModel& model, bool withRules) {
  if (loading_ || saving_) co_return;
  // The page (and its store) may go away while a read is in flight, and the
  // sign-in may end: its answers are not the next user's to show, and its
  // listing is not asked for on their behalf.
  QPointer<AdvancedStore> self(this);
  QPointer<AppModel> owner(&model);
  const quint64 generation = model.signInGeneration();
  const auto current = [&owner, generation] { return sameSignIn(owner, generation); };
  loading_ = true;
  std::exception_ptr error;
  try {
    AdvancedState answer = co_await model.core.advanced();
    if (!self) co_return;
    if (state_ && current()) {
      answer = co_await Unchanged::kept(*state_, std::move(answer));
      if (!self) co_return;
    }
    if (!current()) {
      loading_ = false;
      co_return;
    }
    // A save that began meanwhile wins: its edit stays on screen.
    if (!saving_) setState(answer);
    if (withRules) {
      std::exception_ptr listingError;
      std::optional<RulesInfo> listing;
      try {
        listing = co_await owner->core.rules();
      } catch (...) {
        listingError = std::current_exception();
      }
      if (!self) co_return;
      // A listing refused for its size is told apart from a failure: no
      // toast, and the page says it is too large rather than empty.
      const bool tooLarge = isListTooLarge(listingError);
      if (listingError && !tooLarge) std::rethrow_exception(listingError);
      if (listing && rules_ && !rulesTooLarge_ && current()) {
        listing = co_await Unchanged::kept(*rules_, std::move(*listing));
        if (!self) co_return;
      }
      if (!current()) {
        loading_ = false;
        co_return;
      }
      rulesTooLarge_ = tooLarge;
      setRules(listing.value_or(RulesInfo{}));
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  loading_ = false;
  if (error && owner) owner->showFailure(error, generation);
}

QCoro::Task<bool> AdvancedStore::save(AppModel& model, AdvancedSettings settings) {
  QPointer<AdvancedStore> self(this);
  QPointer<AppModel> owner(&model);
  const quint64 generation = model.signInGeneration();
  const auto current = [&owner, generation] { return sameSignIn(owner, generation); };
  ++saving_;
  if (state_) {
    AdvancedState shown = *state_;
    shown.settings = settings;
    setState(shown);
  }

  // Take a place in line. The turn ends when this save ends, however it ends:
  // a promise that goes away unfinished counts as finished for the next one.
  SaveLine& line = SaveLine::of(model);
  QFuture<void> before = line.last;
  QPromise<void> turn;
  turn.start();
  line.last = turn.future();
  co_await before;

  // The user who asked for this document may have signed out while it
  // waited: it is not theirs to send into the next sign-in.
  std::exception_ptr failure;
  if (current()) {
    try {
      co_await owner->core.saveAdvanced(settings);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure && current()) co_await owner->reconnectIfConnected();
  }
  turn.finish();
  if (self) --saving_;
  if (!current()) co_return false;
  if (failure) std::rethrow_exception(failure);
  co_return true;
}

QCoro::Task<AdvancedStore::SaveOutcome> AdvancedStore::trySave(AppModel& model, AdvancedSettings settings) {
  SaveOutcome outcome;
  try {
    outcome.saved = co_await save(model, std::move(settings));
  } catch (...) {
    outcome.failure = Tasks::errorText(std::current_exception());
  }
  co_return outcome;
}

QString AdvancedStore::targetText(const std::optional<QString>& target) {
  if (target == QStringLiteral("direct")) return L::translate(QStringLiteral("直连"));
  if (target == QStringLiteral("block")) return L::translate(QStringLiteral("拒绝访问"));
  return L::translate(QStringLiteral("代理"));
}
