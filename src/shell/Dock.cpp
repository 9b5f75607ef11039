/*
 * Remembers the last visibility asked for, false at first; moves no window.
 */
#include "shell/Dock.h"

namespace Dock {

namespace {
bool shown = false;
}

void setVisible(bool visible) { shown = visible; }
bool visible() { return shown; }

}  // namespace Dock
