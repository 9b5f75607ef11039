#pragma once

#include <QMargins>

class QWidget;
class QAbstractScrollArea;

namespace Forms {

// A grouped settings form: the rows inset 24 left and right and 12 above and
// below, inside a vertical scroll view when `scrolls`.
QWidget* groupedForm(QWidget* rows, bool scrolls);

// Holds a child with space above and below it (or around it), so that
// hiding the holder takes the space along.
QWidget* padded(QWidget* child, int top, int bottom);
QWidget* padded(QWidget* child, const QMargins& space);

// Lets the fill behind a scrolling text editor show through its viewport.
void hiddenScrollBackground(QAbstractScrollArea* area);

// Puts the cursor in `field`, its text selected (FieldFocus::open), when
// `form` is first shown, once whatever presents it (the dialog host) has
// placed its own focus.
void focusWhenShown(QWidget* form, QWidget* field);

}  // namespace Forms
