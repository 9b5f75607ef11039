#include "account/AccountFeature.h"

#include "account/AccountPage.h"
#include "account/AuthView.h"
#include "account/RefreshAccountButton.h"
#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SharedControls.h"

void AccountFeature::install(AppModel& m) {
  // Busy while the account reloads, it keeps the focus and reads as unavailable.
  Accessibility::add<RefreshAccountButton>(&SharedControls::button);
  m.features.authView = [&m]() -> QWidget* { return new AuthView(m); };
  m.features.accountPage = [&m]() -> QWidget* { return new AccountPage(m); };
}
