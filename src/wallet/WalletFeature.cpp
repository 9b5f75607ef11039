/*
 * Fills the wallet slots of the model's feature table with factories, so a page or dialog is built
 * when its slot is called and not during install.
 */
#include "wallet/WalletFeature.h"

#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
#include "ui/access/RecordList.h"
#include "wallet/BalancePage.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/InvitePage.h"
#include "wallet/TrafficDays.h"
#include "wallet/TrafficPage.h"

void WalletFeature::install(AppModel& m) {
  Accessibility::add<TrafficDays>(&RecordList::make);
  // The lambdas copy this pointer and dereference it later, so the model must outlive the slots.
  AppModel* model = &m;
  m.features.balancePage = [model]() -> QWidget* { return new BalancePage(*model); };
  m.features.invitePage = [model]() -> QWidget* { return new InvitePage(*model); };
  m.features.trafficPage = [model]() -> QWidget* { return new TrafficPage(*model); };
  m.features.openGiftCard = [model] { GiftCardDialog::open(*model); };
}
