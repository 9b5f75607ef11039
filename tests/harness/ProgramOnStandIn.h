#pragma once

#include "app/Program.h"
#include "model/Clock.h"
#include "model/Defaults.h"

#include <QString>
#include <QStringList>

// The options of the program as main() builds it, made to talk to the
// stand-in core at `socket` on a virtual clock, with no tray and an exit that
// ends nothing: what the fixtures that run the whole program share.
inline Program::Options programOnStandIn(VirtualClock& clock, Defaults& defaults, const QString& socket,
                                         const QString& tenant) {
  Program::Options options;
  options.environment.clock = &clock;
  options.environment.defaults = &defaults;
  options.environment.socketPaths = QStringList{socket};
  options.tenant = tenant;
  options.delegate.trayAvailable = false;
  options.delegate.exit = [] {};
  return options;
}
