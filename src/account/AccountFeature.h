#pragma once

class AppModel;

// What the account layer adds to the program: the sign-in screen and the
// account page.
namespace AccountFeature {

// Fills the account layer's slots of m.features; called by the composition root.
void install(AppModel& m);

}  // namespace AccountFeature
