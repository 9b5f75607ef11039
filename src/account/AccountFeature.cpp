#include "account/AccountFeature.h"

#include "account/AccountPage.h"
#include "account/AuthView.h"
#include "model/AppModel.h"

void AccountFeature::install(AppModel& m) {
  m.features.authView = [&m]() -> QWidget* { return new AuthView(m); };
  m.features.accountPage = [&m]() -> QWidget* { return new AccountPage(m); };
}
