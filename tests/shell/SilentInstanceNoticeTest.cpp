#include "base/L.h"
#include "shell/SilentInstanceNotice.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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

TEST(SilentInstanceNotice, ReturnClosesIt) {
  const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
  notice->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.get()));
  notice->activateWindow();
  QTest::keyClick(notice.get(), Qt::Key_Return);
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace
