#pragma once

#include <QString>

#include <memory>

class Defaults;
class QMessageBox;

// What a start shows when the program runs already but does not answer (it
// hangs, or was stopped): a start from the desktop's menu has no terminal to
// read, so a small window says so and what to do. No model or core exists at
// that point; the window is the start's only one.
namespace SilentInstanceNotice {

// Speaks the language chosen in the program's settings from here on. The
// notice comes before anything else has read them, and would otherwise
// speak the system's language, not the one the user picked.
void useChosenLanguage(const Defaults& settings);

// The window, not yet shown, for the program of that name; its one button
// closes it.
std::unique_ptr<QMessageBox> make(const QString& programName);

// The first line, also written to standard error.
QString headline(const QString& programName);
// What the user can do about it.
QString advice(const QString& programName);

}  // namespace SilentInstanceNotice
