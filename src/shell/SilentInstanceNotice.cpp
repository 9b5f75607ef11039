#include "shell/SilentInstanceNotice.h"

#include "base/L.h"
#include "model/Appearance.h"
#include "model/Defaults.h"
#include "ui/paint/ThemePalette.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>

namespace SilentInstanceNotice {

void useChosenLanguage(const Defaults& settings) {
  L::apply(
      settings.string(QString::fromLatin1(Defaults::kLanguage)).value_or(QStringLiteral("system")));
}

void useChosenAppearance(const Defaults& settings) {
  Appearance::setMode(Appearance::modeFromSetting(
      settings.string(QString::fromLatin1(Defaults::kTheme)).value_or(QStringLiteral("system"))));
}

QString headline(const QString& programName) {
  return L::format("%s 已在运行，但没有应答", programName);
}

QString advice(const QString& programName) {
  return L::format("请稍候再打开；如果仍然没有应答，请在系统监视器中结束 %s，然后重新打开",
                   programName);
}

int adviceWidth(const QFontMetrics& metrics) {
  // 30 characters of Chinese or Japanese, some 55 of English: each
  // language's advice in two or three lines.
  return metrics.horizontalAdvance(QChar(0x4E2D)) * 30;
}

std::unique_ptr<QMessageBox> make(const QString& programName) {
  auto box = std::make_unique<QMessageBox>();
  // What Qt draws of it (the window, the text, the button) in the theme's
  // colours: dark when the program is.
  box->setPalette(ThemePalette::window());
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(programName);
  box->setTextFormat(Qt::PlainText);
  box->setText(headline(programName));
  box->setInformativeText(advice(programName));
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (label->text() == box->informativeText())
      label->setMinimumWidth(adviceWidth(label->fontMetrics()));
  }
  box->setStandardButtons(QMessageBox::Ok);
  // The window's plain acknowledgement, as a message box of the desktop says
  // it in each language.
  box->button(QMessageBox::Ok)->setText(L::translate(QStringLiteral("确定")));
  // A word alone, as on every button of the program: a desktop without a
  // theme of its own would add Qt's stock tick beside it.
  box->button(QMessageBox::Ok)->setIcon(QIcon());
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

}  // namespace SilentInstanceNotice
