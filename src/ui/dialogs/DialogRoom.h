#pragma once

#include <optional>

class QEvent;
class QWidget;

// The height that the window's dialog slot offers the dialog it shows: the
// window's content less the slot's margins. The slot writes it on the
// dialog's view each time it places the dialog, before it measures it, so a
// dialog with a part that can shrink (a scrolling form, a message list)
// sizes that part to fit the window instead of scrolling as a whole.
namespace DialogRoom {

// The host: tells the view its room; the view hears of it (changed()) only
// when it differs from the last.
void set(QWidget* view, int height);

// The room the view was last given; absent outside a dialog slot.
std::optional<int> of(const QWidget* view);

// Whether an event that `view` receives tells it of a new room.
bool changed(const QEvent* event);

}  // namespace DialogRoom
