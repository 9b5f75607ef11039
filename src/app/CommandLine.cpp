/*
 * Turns the raw arguments into a decision: text to print, or nothing when the program should start
 * normally. The list made by arguments is what answer scans, and the reply is built by helpText or
 * versionText. The option table feeds only the help text, while answer compares against its own
 * literals, so a new printing option has to be added in both places.
 */
#include "app/CommandLine.h"

#include "base/L.h"

#include <algorithm>

#ifndef YARVO_VERSION
#define YARVO_VERSION ""
#endif
#ifndef YARVO_DISPLAY_NAME
#define YARVO_DISPLAY_NAME "Yarvo"
#endif

namespace CommandLine {

namespace {

struct Option {
  const char* names;
  const char* description;
};

const Option kOptions[] = {
    {"-h, --help", L::key("显示此帮助并退出")},
    {"-v, --version", L::key("显示版本号并退出")},
    {"--autostart", L::key("像登录时那样启动：只在系统托盘中，并自动连接")},
};

}  // namespace

QString displayName() {
  const QString name = QStringLiteral(YARVO_DISPLAY_NAME);
  return name.isEmpty() ? QStringLiteral("Yarvo") : name;
}

QStringList arguments(int argc, char** argv) {
  QStringList out;
  for (int i = 1; i < argc; ++i) out.append(QString::fromLocal8Bit(argv[i]));
  return out;
}

QString versionText() {
  return displayName() + u' ' + QStringLiteral(YARVO_VERSION);
}

QString helpText(const QString& programName) {
  QString text = L::format("用法：%s [选项]", programName) + QStringLiteral("\n\n") +
                 L::translate("选项：") + u'\n';
  // The longest names entry sets the column: "-v, --version" has 13 characters, so names are
  // padded to 15 and, with the indent, descriptions start after 17.
  qsizetype width = 0;
  for (const Option& option : kOptions) width = std::max(width, qsizetype(qstrlen(option.names)));
  for (const Option& option : kOptions) {
    text += QStringLiteral("  ") + QString::fromLatin1(option.names).leftJustified(width + 2) +
            L::translate(QString::fromUtf8(option.description)) + u'\n';
  }
  return text;
}

std::optional<QString> answer(const QStringList& arguments, const QString& programName) {
  // The first match wins, so "--version --help" prints the version; --autostart matches nothing
  // here.
  for (const QString& argument : arguments) {
    // Whatever follows "--" is not an option.
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      return helpText(programName);
    }
    if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
      return versionText() + u'\n';
    }
  }
  return std::nullopt;
}

}  // namespace CommandLine
