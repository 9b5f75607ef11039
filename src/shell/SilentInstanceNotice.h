#pragma once

#include <QString>

#include <memory>

class Defaults;
class QFontMetrics;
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
// Takes the appearance chosen in the program's settings (light, dark or the
// system's), without storing anything: the window looks as the running
// program does. Needs the application object, to read the system's.
void useChosenAppearance(const Defaults& settings);

// The window, not yet shown, for the program of that name, in the theme's
// colours; its one button closes it.
std::unique_ptr<QMessageBox> make(const QString& programName);

// The first line, also written to standard error.
QString headline(const QString& programName);
// What the user can do about it.
QString advice(const QString& programName);

// How wide the advice is set: wide enough that it reads in a few long lines
// rather than a column of short ones, whatever the language (a Chinese text
// has no spaces and would otherwise wrap at the headline's width or less).
int adviceWidth(const QFontMetrics& metrics);

}  // namespace SilentInstanceNotice
