#pragma once

class AppModel;

// What the wallet layer adds to the program: the balance, invitation and
// daily traffic pages and the gift-card dialog.
namespace WalletFeature {

// Fills the wallet layer's slots of m.features; called by the composition root.
void install(AppModel& m);

}  // namespace WalletFeature
