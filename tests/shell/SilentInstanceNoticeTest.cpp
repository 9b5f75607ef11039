#include "base/L.h"
#include "model/Defaults.h"
#include "shell/SilentInstanceNotice.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A start from the desktop's menu has no terminal: the window alone tells the
// user that the program runs but does not answer, and what to do next.
TEST(SilentInstanceNotice, SaysWhatHappenedAndWhatToDoInTheUsersLanguage) {
  const struct {
    const char* language;
    const char* headline;
    const char* advice;  // a part of it
  } cases[] = {
      {"zh", "Yarvo 已在运行，但没有应答", "系统监视器中结束 Yarvo"},
      {"en", "Yarvo is already running but isn't answering.", "end Yarvo in the system monitor"},
      {"ja", "Yarvo はすでに起動していますが、応答がありません。",
       "システムモニターで Yarvo を終了"},
  };
  const QString name = QStringLiteral("Yarvo");
  for (const auto& c : cases) {
    L::apply(QString::fromUtf8(c.language));
    const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(name);
    EXPECT_EQ(notice->windowTitle(), name);
    EXPECT_EQ(notice->text(), QString::fromUtf8(c.headline)) << c.language;
    EXPECT_TRUE(notice->informativeText().contains(QString::fromUtf8(c.advice)))
        << c.language << ": " << notice->informativeText().toStdString();
    ASSERT_NE(notice->defaultButton(), nullptr);
    EXPECT_FALSE(notice->defaultButton()->text().isEmpty());
  }
  L::apply(QStringLiteral("zh"));
}

// The window speaks the language the user chose in the program, whatever the
// system's is; without a choice, the system's.
TEST(SilentInstanceNotice, SpeaksTheLanguageChosenInTheSettings) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Defaults settings(folder.filePath(QStringLiteral("settings.ini")));
  const QString name = QStringLiteral("Yarvo");
  const struct {
    const char* chosen;  // null: no choice made
    const char* shown;   // null: whatever the system's language gives
  } cases[] = {
      {"zh-Hant", "Yarvo 已在執行，但沒有回應"},
      {"ja", "Yarvo はすでに起動していますが、応答がありません。"},
      {"zh", "Yarvo 已在运行，但没有应答"},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen ? c.chosen : "none");
    if (c.chosen) {
      settings.set(QString::fromLatin1(Defaults::kLanguage), QString::fromUtf8(c.chosen));
    } else {
      settings.remove(QString::fromLatin1(Defaults::kLanguage));
    }
    // Another language until then, as at the start of the program.
    L::apply(QStringLiteral("en"));
    SilentInstanceNotice::useChosenLanguage(settings);
    const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(name);
    if (c.shown) {
      EXPECT_EQ(notice->text(), QString::fromUtf8(c.shown));
    } else {
      EXPECT_EQ(L::current(), L::fromSystem());
    }
  }
  L::apply(QStringLiteral("zh"));
}

// One request to open it again, not two.
TEST(SilentInstanceNotice, EnglishAsksOnceToOpenItAgain) {
  L::apply(QStringLiteral("en"));
  const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
  const QString all = notice->text() + u' ' + notice->informativeText();
  EXPECT_EQ(all.count(QStringLiteral("open it again")), 1) << all.toStdString();
  L::apply(QStringLiteral("zh"));
}

TEST(SilentInstanceNotice, ReturnClosesIt) {
  const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
  notice->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.get()));
  notice->activateWindow();
  QTest::keyClick(notice.get(), Qt::Key_Return);
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace
