#pragma once

// The application's presence in the dock or task bar. On macOS an accessory
// application has no Dock icon; on Linux the window's task-bar entry follows
// the window's own visibility, so this only records the state the shell asked
// for.
namespace Dock {

void setVisible(bool visible);
bool visible();

}  // namespace Dock
