#pragma once

class QScrollArea;
class QWidget;

// A scroll area that shows the control that takes the keyboard focus inside
// it when the focus came by the keyboard or from code: Tab through a
// dialog's or a page's own order (past the area's own handling), a wrap from
// the last control to the first, a shortcut, a focus given back by a dialog
// or a page. Never for a pointer press: the press gives the focus to what it
// lands on, and moving that away would let the release fall outside, which
// loses the click. Nor for the window becoming active again or a menu
// closing, which leave every control where it was. Nested areas scroll from
// the innermost out. A control taller than the view (a long list) is left
// where it is: it brings its own focus into sight.
namespace FocusInSight {

void keep(QScrollArea* area);

// For a control given the focus in a view built just now, whose places are
// known only once it has been laid out (a page built afresh that gives the
// focus back, a form that grew an error line): brings it into sight then,
// if it still has the focus.
void revealWhenLaidOut(QWidget* control);

}  // namespace FocusInSight
