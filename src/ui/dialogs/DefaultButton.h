#pragma once

class QAbstractButton;
class QWidget;

// The default action of a dialog: Return and Enter anywhere inside `owner`
// press the button while it is shown and enabled, as a click would. The keys
// reach it only while the keyboard focus is inside `owner`; the window's
// dialog host gives a dialog the focus when it opens.
namespace DefaultButton {

void bind(QWidget* owner, QAbstractButton* button);

}  // namespace DefaultButton
