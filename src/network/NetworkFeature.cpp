#include "network/NetworkFeature.h"

#include "model/AppModel.h"
#include "network/ActivityPage.h"
#include "network/SettingsPage.h"

void NetworkFeature::install(AppModel& m) {
  m.features.activityPage = [&m]() -> QWidget* { return new ActivityPage(m); };
  m.features.settingsPage = [&m]() -> QWidget* { return new SettingsPage(m); };
}
