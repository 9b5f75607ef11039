#pragma once

class AppModel;

// What the network layer adds to the program: the connection activity page
// and the settings page (which leads to the rules, exit chain and log pages).
namespace NetworkFeature {

// Fills the network layer's slots of m.features; called by the composition root.
void install(AppModel& m);

}  // namespace NetworkFeature
