#pragma once

class QWidget;
class QAbstractScrollArea;

namespace Forms {

// A grouped settings form: the rows inset 24 left and right and 12 above and
// below, inside a vertical scroll view when `scrolls`.
QWidget* groupedForm(QWidget* rows, bool scrolls);

// Lets the fill behind a scrolling text editor show through its viewport.
void hiddenScrollBackground(QAbstractScrollArea* area);

}  // namespace Forms
