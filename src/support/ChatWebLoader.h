#pragma once

#include <QString>
#include <QStringList>

class ChatWebFactory;

// Finds and loads the web-view plug-in of the live chat, once per process:
// next to the program first, then in the build folder it was built in. A
// plug-in stays loaded until the process ends (a web engine cannot be
// unloaded safely).
namespace ChatWebLoader {

struct Result {
  ChatWebFactory* factory = nullptr;  // null when nothing usable was found
  QString problem;                    // why, for the log
};

// The file name of the plug-in on this platform.
QString fileName();
// Where the plug-in is looked for, in order.
QStringList candidates();

// Loads the first candidate that is a working plug-in.
Result load(const QStringList& candidates);
// The program's plug-in: load(candidates()) on first use, then the same answer.
const Result& shared();

}  // namespace ChatWebLoader
