#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own options. They are read before the application object
// exists, so --help and --version answer without a display. Every other
// argument (Qt's own, such as -platform, or a session manager's -session)
// passes through untouched.
namespace CommandLine {

// The arguments after the program's name, as the system gave them.
QStringList arguments(int argc, char** argv);

// The build's display name, "Yarvo" when it has none.
QString displayName();
// "Yarvo 1.0.0".
QString versionText();
// The usage and the options, in the user's language.
QString helpText(const QString& programName);

// What an option asks to print before the program would start: the help for
// -h or --help, the version for -v or --version; none to start normally.
std::optional<QString> answer(const QStringList& arguments, const QString& programName);

}  // namespace CommandLine
