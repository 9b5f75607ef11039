#pragma once

class QScrollArea;
class QWidget;

// A scroll area that shows whatever takes the keyboard focus inside it,
// however the focus came: Tab through a dialog's or a page's own order (past
// the area's own handling), a wrap from the last control to the first, a
// click, a focus given back. Nested areas scroll from the innermost out. A
// control taller than the view (a long list) is left where it is: it brings
// its own focus into sight.
namespace FocusInSight {

void keep(QScrollArea* area);

// For a control given the focus in a view built just now, whose places are
// known only once it has been laid out (a page built afresh that gives the
// focus back): brings it into sight then, if it still has the focus.
void revealWhenLaidOut(QWidget* control);

}  // namespace FocusInSight
