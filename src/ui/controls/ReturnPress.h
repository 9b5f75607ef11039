#pragma once

// Return and the keypad's Enter press the button that has the keyboard
// focus, as Space does: a painted button, tile, quick link, payment method
// or row, whatever class draws it. The focused button comes before a
// dialog's or the window's default action: a keyboard user who moved to
// "取消" and presses Return cancels.
//
// One filter on the application serves every button; the composition root
// installs it once.
namespace ReturnPress {

void install();

}  // namespace ReturnPress
