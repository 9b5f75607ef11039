#pragma once

class QAbstractButton;
class QWidget;

// The default action of a dialog: Return and Enter anywhere inside `owner`
// press the button while it is shown and enabled, as a click would. The keys
// reach it only while the keyboard focus is inside `owner`; the window's
// dialog host gives a dialog the focus when it opens.
namespace DefaultButton {

void bind(QWidget* owner, QAbstractButton* button);

// The button a dialog with no field to type into starts on (a confirmation's
// confirm button): the window's dialog host gives it the focus as the dialog
// opens, with its ring showing, so that Return presses it and the user sees
// so before pressing anything.
void startOn(QAbstractButton* button);
// The start button under `view` while it is shown and enabled, else null.
QAbstractButton* start(const QWidget* view);

}  // namespace DefaultButton
