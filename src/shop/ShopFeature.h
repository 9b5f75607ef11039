#pragma once

class AppModel;

// What the shop layer adds to the program: the store page, the order list,
// the cashier, the pending-order banner and the model's shop actions.
namespace ShopFeature {

// Fills the shop's slots of m.features; called by the composition root.
void install(AppModel& m);

}  // namespace ShopFeature
