#pragma once

#include <QString>

class AppModel;
class QWidget;

// Shared by the scene files.
namespace SceneSupport {

// One model for every scene, connected to nothing: it never starts, so no
// request leaves the tool.
AppModel& model();

// Gives a scene its width (the height follows the content).
QWidget* sized(QWidget* scene, int width);

// Puts a dialog's content on the dialog surface at the dialog's width.
QWidget* dialog(QWidget* content, int width);

}  // namespace SceneSupport
