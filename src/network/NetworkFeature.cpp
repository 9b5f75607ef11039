/*
 * Registers the screen reader factories of the network layer's widgets and fills the model's page
 * slots. A page is built when its slot is called, and the lambdas hold m by reference, so m must
 * outlive them.
 */
#include "network/NetworkFeature.h"

#include "model/AppModel.h"
#include "network/ActivityPage.h"
#include "network/ConnListView.h"
#include "network/LogView.h"
#include "network/LogViewAccessible.h"
#include "network/NodeRowsView.h"
#include "network/RuleLineView.h"
#include "network/SettingsPage.h"
#include "ui/access/Accessibility.h"
#include "ui/access/RecordList.h"

void NetworkFeature::install(AppModel& m) {
  Accessibility::add<ConnListView>(&RecordList::make);
  Accessibility::add<NodeRowsView>(&RecordList::make);
  Accessibility::add<LogView>(&LogViewAccessible::make);
  RuleLineView::installAccessibility();
  m.features.activityPage = [&m]() -> QWidget* { return new ActivityPage(m); };
  m.features.settingsPage = [&m]() -> QWidget* { return new SettingsPage(m); };
}
