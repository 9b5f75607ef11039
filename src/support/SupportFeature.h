#pragma once

#include <functional>

class AppModel;
class ChatEngine;
class QWidget;

// What the support layer adds to the program: the ticket list and the live
// chat behind AppModel::openSupport, the notices page of the home screen's
// bell and the unread check that lights the bell's dot.
namespace SupportFeature {

// Where the chat's web engine comes from: the chat helper program, checked
// and started for each chat.
using EngineSource = std::function<ChatEngine*()>;
EngineSource helperEngine();

// Fills the support slots of m; called by the composition root.
// mainWindow gives the window the chat panel sits beside (null when none).
void install(AppModel& m, std::function<QWidget*()> mainWindow,
             EngineSource engine = helperEngine());

}  // namespace SupportFeature
