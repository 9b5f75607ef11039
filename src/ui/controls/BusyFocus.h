#pragma once

// A control that is disabled while its request runs (the power button while
// it connects, "提交订单" while the order is placed) loses the keyboard focus
// to the next control, as Qt does with any disabled widget. When it is
// enabled again and the focus is still where Qt put it, the focus goes back:
// a second Return presses the same control, not the one that happened to
// follow it. A focus the user moved meanwhile stays where it is.
//
// One filter on the application serves every control; the composition root
// installs it once.
namespace BusyFocus {

void install();

}  // namespace BusyFocus
