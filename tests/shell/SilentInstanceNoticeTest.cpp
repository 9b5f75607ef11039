#include "base/L.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "shell/SilentInstanceNotice.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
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

// The one button reads as the plain acknowledgement of a message window in
// each language, not the Chinese words left as they are.
TEST(SilentInstanceNotice, TheButtonSaysOKInEveryLanguage) {
  const struct {
    const char* language;
    const char* button;
  } cases[] = {{"zh", "确定"}, {"zh-Hant", "確定"}, {"en", "OK"}, {"ja", "OK"}};
  for (const auto& c : cases) {
    L::apply(QString::fromLatin1(c.language));
    const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
    ASSERT_NE(notice->defaultButton(), nullptr);
    EXPECT_EQ(notice->defaultButton()->text(), QString::fromUtf8(c.button)) << c.language;
  }
  L::apply(QStringLiteral("zh"));
}

// The window takes the appearance chosen in the program: dark when the
// program is dark, whatever the desktop's; the system's when so chosen.
TEST(SilentInstanceNotice, LooksAsTheProgramDoes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Defaults settings(folder.filePath(QStringLiteral("settings.ini")));
  const struct {
    const char* theme;
    bool systemDark;
    bool dark;
  } cases[] = {{"dark", false, true},
               {"light", true, false},
               {"system", true, true},
               {"system", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.theme << (c.systemDark ? " on a dark desktop" : " on a light one"));
    settings.set(QString::fromLatin1(Defaults::kTheme), QString::fromLatin1(c.theme));
    const bool systemDark = c.systemDark;
    Appearance::setSystemProbe([systemDark] { return systemDark; });
    SilentInstanceNotice::useChosenAppearance(settings);
    const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
    notice->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.get()));
    const QImage shot = notice->grab().toImage();
    const QColor corner = shot.pixelColor(2, 2);
    EXPECT_EQ(corner.lightnessF() < 0.5, c.dark) << corner.name().toStdString();
    // The text reads on it.
    const QColor ink = notice->palette().color(QPalette::WindowText);
    EXPECT_EQ(ink.lightnessF() > 0.5, c.dark);
  }
  Appearance::setSystemProbe({});
  Appearance::setMode(Appearance::Mode::light);
}

// The advice is set in a few long lines, in every language: a Chinese text,
// without spaces, wrapped at six characters a line before.
TEST(SilentInstanceNotice, TheAdviceReadsInAFewLongLines) {
  for (const char* language : {"zh", "zh-Hant", "en", "ja"}) {
    SCOPED_TRACE(language);
    L::apply(QString::fromLatin1(language));
    const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
    notice->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice.get()));
    QLabel* advice = nullptr;
    for (QLabel* label : notice->findChildren<QLabel*>()) {
      if (label->text() == notice->informativeText()) advice = label;
    }
    ASSERT_NE(advice, nullptr);
    const QFontMetrics metrics = advice->fontMetrics();
    // At least 20 Chinese characters to a line, shown whole.
    EXPECT_GE(advice->width(), 20 * metrics.horizontalAdvance(QChar(0x4E2D)));
    EXPECT_GE(advice->height(), advice->heightForWidth(advice->width()));
    // And the window still fits a small screen.
    EXPECT_LE(notice->width(), 640);
  }
  L::apply(QStringLiteral("zh"));
}

// A style that puts Qt's stock icons on a dialog's buttons, as a desktop
// without a theme of its own does.
class IconsOnButtons : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// The button is its word alone, as every button of the program, whatever the
// desktop would add.
TEST(SilentInstanceNotice, TheButtonHasNoStockIcon) {
  const QString before = QApplication::style()->name();
  QApplication::setStyle(new IconsOnButtons);
  const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(QStringLiteral("Yarvo"));
  QMessageBox plain;
  plain.setStandardButtons(QMessageBox::Ok);
  const bool stockIcon = !plain.button(QMessageBox::Ok)->icon().isNull();
  const bool icon = notice->defaultButton() && !notice->defaultButton()->icon().isNull();
  QApplication::setStyle(before);
  ASSERT_TRUE(stockIcon) << "the style puts no icon on a plain message box's button";
  ASSERT_NE(notice->defaultButton(), nullptr);
  EXPECT_FALSE(icon);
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
