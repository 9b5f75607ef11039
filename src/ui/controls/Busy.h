#pragma once

class QWidget;

// A control whose request runs (the power button while it connects, the mode
// picker while the mode changes, "提交订单" while the order is placed) is
// busy: it looks and reads as unavailable and ignores the pointer and the
// keys that would press or change it, yet it stays enabled. A disabled
// control would lose the keyboard focus to its neighbour, and a screen reader
// would speak that detour; a busy one keeps the focus, and Tab still leaves
// it. A control that cannot be used at all (no node to connect to) is
// disabled as before.
//
// Whatever presses a control on the user's behalf (Return, a dialog's
// default action, a reader's press action) asks `pressable` first.
namespace Busy {

// Marks `control` busy or not. While busy its input goes nowhere: mouse
// buttons, and every key but Tab and Shift+Tab (Escape and the window's
// shortcuts act before a key reaches it). A control whose keys go to a
// focus proxy (a field inside its box) has the proxy guarded as well.
void set(QWidget* control, bool busy);

bool is(const QWidget* control);

// Enabled and not busy: a press would act.
bool pressable(const QWidget* control);

}  // namespace Busy
