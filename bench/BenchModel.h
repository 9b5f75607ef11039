#pragma once

#include "harness/StandInCore.h"
#include "model/AppModel.h"
#include "model/Clock.h"
#include "model/Defaults.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// The application model on a stand-in core that answers through `answer`,
// with defaults in a folder of its own and a clock that stands still, so no
// timer fires while a benchmark measures.
class BenchModel {
 public:
  explicit BenchModel(std::function<ScriptedReply(const RecordedRequest&)> answer)
      : defaults_(folder_.path() + QStringLiteral("/d.ini")) {
    core_.setHandler(std::move(answer));
    AppModel::Environment environment;
    environment.clock = &clock_;
    environment.defaults = &defaults_;
    environment.socketPaths = QStringList{core_.socketPath()};
    model_ = std::make_unique<AppModel>(QStringLiteral("bench"), environment);
  }

  AppModel& model() { return *model_; }
  QString folder() const { return folder_.path(); }
  // Destroys the model first, while the core still answers.
  void reset() { model_.reset(); }

 private:
  QTemporaryDir folder_;
  Defaults defaults_;
  VirtualClock clock_;
  StandInCore core_;
  std::unique_ptr<AppModel> model_;
};
