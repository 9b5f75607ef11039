#pragma once

#include <functional>

class AppModel;
class ChatWebFactory;
class QWidget;

// What the support layer adds to the program: the ticket list and the live
// chat behind AppModel::openSupport, the notices page of the home screen's
// bell and the unread check that lights the bell's dot.
namespace SupportFeature {

// Where the chat's web engine comes from: the plug-in, loaded on first use.
using EngineSource = std::function<ChatWebFactory*()>;
EngineSource pluginEngine();

// Fills the support slots and hooks of m; called by the composition root.
// mainWindow gives the window the chat panel sits beside (null when none).
void install(AppModel& m, std::function<QWidget*()> mainWindow,
             EngineSource engine = pluginEngine());

}  // namespace SupportFeature
