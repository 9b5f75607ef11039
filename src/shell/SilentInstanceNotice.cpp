#include "shell/SilentInstanceNotice.h"

#include "base/L.h"
#include "model/Defaults.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace SilentInstanceNotice {

void useChosenLanguage(const Defaults& settings) {
  L::apply(
      settings.string(QString::fromLatin1(Defaults::kLanguage)).value_or(QStringLiteral("system")));
}

QString headline(const QString& programName) {
  return L::format("%s 已在运行，但没有应答", programName);
}

QString advice(const QString& programName) {
  return L::format("请稍候再打开；如果仍然没有应答，请在系统监视器中结束 %s，然后重新打开",
                   programName);
}

std::unique_ptr<QMessageBox> make(const QString& programName) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(programName);
  box->setTextFormat(Qt::PlainText);
  box->setText(headline(programName));
  box->setInformativeText(advice(programName));
  box->setStandardButtons(QMessageBox::Ok);
  box->button(QMessageBox::Ok)->setText(L::translate(QStringLiteral("知道了")));
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

}  // namespace SilentInstanceNotice
