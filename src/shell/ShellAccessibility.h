#pragma once

// The makers of the shell's painted controls' interfaces (sidebar items, the
// power button, the mode picker, text lines) and of the window's content,
// which keeps the page out of a reader's way while a dialog is open; called
// by the composition root.
namespace ShellAccessibility {
void install();
}
