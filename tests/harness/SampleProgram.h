#pragma once

#include "SampleCore.h"
#include "app/Program.h"
#include "harness/CoreRoutes.h"
#include "harness/ProgramOnStandIn.h"
#include "harness/StandInCore.h"
#include "model/Clock.h"
#include "model/Defaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// The program as main() builds it, answered by the sample core (the demo
// account signed in) over the stand-in core's socket, on a virtual clock.
// A base of the fixtures that read the whole program as a user meets it.
class SampleProgram {
 protected:
  // The program ends before the core that answers it, and its settings'
  // place is the test's no more.
  ~SampleProgram() {
    program_.reset();
    settle();
    Defaults::setStandardPathForTesting(QString());
  }

  // Makes the program in `language`; it has not started yet.
  void make(SampleOptions options, const QString& language = QStringLiteral("zh")) {
    defaults_ = std::make_unique<Defaults>(folder_.path() + QStringLiteral("/defaults.ini"));
    defaults_->set(QStringLiteral("language"), language);
    Defaults::setStandardPathForTesting(folder_.path() + QStringLiteral("/standard.ini"));
    sample_ = std::make_unique<SampleCore>(options, [this] { return clock_.nowMs(); });
    core_.setHandler([this](const RecordedRequest& request) {
      const SampleReply answer =
          sample_->handle(request.method, request.target, request.body,
                          request.header("Content-Language").value_or(QByteArray()));
      return ScriptedReply::json(answer.body, answer.status);
    });
    clock_.setSettle(settle);
    program_ = std::make_unique<Program>(
        programOnStandIn(clock_, *defaults_, core_.socketPath(), QStringLiteral("demo")));
  }

  // Lets the program load and draw what it shows, and time pass by `ms`.
  void pass(int ms = 300) {
    for (int i = 0; i < 3; ++i) {
      settle();
      clock_.advance(ms / 3);
      QCoreApplication::processEvents();
    }
    settle();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  QTemporaryDir folder_;
  std::unique_ptr<Defaults> defaults_;
  VirtualClock clock_;
  std::unique_ptr<SampleCore> sample_;
  StandInCore core_;
  std::unique_ptr<Program> program_;
};
