/*
 * Checks which arguments are answered with a text and which let the program start, and then that
 * the help covers its options in several languages. Both tests switch the language through
 * L::apply, which is shared state, and go back to zh on their way out so that a later test does
 * not inherit theirs.
 */
#include "app/CommandLine.h"
#include "base/L.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, HelpAndVersionAnswerAndEverythingElseStarts) {
  // The expected beginnings below are English, so the language has to be set before the first
  // answer is asked for.
  L::apply(QStringLiteral("en"));
  const QString program = QStringLiteral("yarvo");
  const struct {
    QStringList arguments;
    const char* startsWith;  // nullptr: the program starts
  } cases[] = {
      {{QStringLiteral("--help")}, "Usage: yarvo [options]"},
      {{QStringLiteral("-h")}, "Usage: yarvo [options]"},
      {{QStringLiteral("--autostart"), QStringLiteral("--version")}, "Yarvo "},
      {{QStringLiteral("-v")}, "Yarvo "},
      {{}, nullptr},
      {{QStringLiteral("--autostart")}, nullptr},
      // Qt's own options and a session manager's pass through.
      {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-session"),
        QStringLiteral("1")},
       nullptr},
      // After "--" nothing is an option.
      {{QStringLiteral("--"), QStringLiteral("--help")}, nullptr},
  };
  for (const auto& c : cases) {
    // Names the failing row by its arguments; the row without arguments gives an empty trace.
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const std::optional<QString> answer = CommandLine::answer(c.arguments, program);
    if (!c.startsWith) {
      EXPECT_FALSE(answer);
      continue;
    }
    // An assertion, not an expectation, because the next line dereferences the answer.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->startsWith(QString::fromUtf8(c.startsWith))) << answer->toStdString();
  }
  L::apply(QStringLiteral("zh"));
}

TEST(CommandLine, HelpListsEveryOptionInTheUsersLanguage) {
  const struct {
    const char* language;
    const char* autostart;
  } cases[] = {
      {"en", "Start as if at login: tray icon only, connecting automatically"},
      {"ja", "ログイン時と同じく起動します。システムトレイのみに表示し、自動的に接続します"},
      {"zh", "像登录时那样启动：只在系统托盘中，并自动连接"},
  };
  for (const auto& c : cases) {
    L::apply(QString::fromUtf8(c.language));
    const QString help = CommandLine::helpText(QStringLiteral("yarvo"));
    // The option names are looked up unchanged in each language; only the description beside them
    // is translated.
    for (const char* option : {"-h, --help", "-v, --version", "--autostart"}) {
      EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << c.language << ": " << option;
    }
    EXPECT_TRUE(help.contains(QString::fromUtf8(c.autostart))) << help.toStdString();
  }
  // Taiwan's words: help is 說明, and a program ends (結束).
  L::apply(QStringLiteral("zh-Hant"));
  const QString help = CommandLine::helpText(QStringLiteral("yarvo"));
  EXPECT_TRUE(help.contains(QString::fromUtf8("顯示此說明並結束"))) << help.toStdString();
  L::apply(QStringLiteral("zh"));
  // The last word of the version text must have two dots: "Yarvo 1.2.3" gives "1.2.3" and passes,
  // while "Yarvo 1.2" has one dot and fails.
  EXPECT_EQ(CommandLine::versionText().section(u' ', -1).count(u'.'), 2);
}

}  // namespace
