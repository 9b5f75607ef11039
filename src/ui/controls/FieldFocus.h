#pragma once

class QWidget;

// How a form hands the keyboard to one of its fields, where the field was not
// chosen by the user's own Tab or click.
namespace FieldFocus {

// The field a dialog opens on: it takes the focus with its text selected, as
// a one-line field takes it when its window opens, so that typing replaces a
// value it was opened with (an amount, a rule being edited) rather than
// adding to it. A field with a focus proxy (a boxed field) selects in the
// line edit it hands on to; an editor of several lines keeps its caret.
void open(QWidget* field);

// The field a failed check names: it takes the focus with its text selected,
// so that the correction replaces what failed, and comes into sight once the
// form has made room for the error line.
void failed(QWidget* field);

}  // namespace FieldFocus
