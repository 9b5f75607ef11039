#include "app/CommandLine.h"
#include "app/Program.h"
#include "base/L.h"
#include "core/Heap.h"
#include "model/Defaults.h"
#include "shell/SignalBridge.h"
#include "shell/SilentInstanceNotice.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <optional>

namespace {

int printed(const QString& text, FILE* stream, int status) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  return status;
}

bool hasDisplay() {
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
         qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// Another instance runs but took nothing: starting a second on the same core
// would end up with two programs that each tell it to quit. A start from the
// desktop's menu has no terminal, so a window says it too.
int otherInstanceSilent(int& argc, char** argv) {
  const QString name = CommandLine::displayName();
  SilentInstanceNotice::useChosenLanguage(Defaults::standard());
  printed(SilentInstanceNotice::headline(name) + u'\n', stderr, 1);
  if (!hasDisplay()) return 1;
  std::optional<QApplication> own;
  if (!QCoreApplication::instance()) own.emplace(argc, argv);
  SilentInstanceNotice::useChosenAppearance(Defaults::standard());
  const std::unique_ptr<QMessageBox> notice = SilentInstanceNotice::make(name);
  notice->show();
  QApplication::exec();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Heap::bound();
  // Before the application object: --help and --version need no display,
  // and a second start hands over without opening one.
  const QStringList arguments = CommandLine::arguments(argc, argv);
  L::apply(QStringLiteral("system"));
  const QString programName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
  if (const auto answer = CommandLine::answer(arguments, programName)) {
    return printed(*answer, stdout, 0);
  }
  // Empty when no private folder can be had: the program runs unchecked.
  const QString instancePath =
      SingleInstance::serverPath(AppDelegate::tenantID()).value_or(QString());
  const SingleInstance::Handoff handoff = SingleInstance::Handoff::ofThisProcess(arguments);
  if (!instancePath.isEmpty()) {
    switch (SingleInstance::handOver(instancePath, handoff)) {
      case SingleInstance::Reach::taken:
        return 0;
      case SingleInstance::Reach::silent:
        return otherInstanceSilent(argc, argv);
      case SingleInstance::Reach::nobody:
        break;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));
  QGuiApplication::setDesktopFileName(QStringLiteral(YARVO_APP_ID));
  SingleInstance::Claim claim = SingleInstance::claim(instancePath, handoff);
  if (!claim.first) {
    return claim.other == SingleInstance::Reach::taken ? 0 : otherInstanceSilent(argc, argv);
  }

  Program program;
  program.acceptHandoffs(*claim.first);
  AppDelegate& delegate = program.delegate();
  // Unchecked, this may be a second program on the core of a first: its
  // end must not end the first one's core.
  if (!claim.first->listening()) delegate.setCoreShared();
  // A window too busy to read the request still ends: the watchdog quits for it.
  SignalBridge signals_(delegate.terminationBackstop());
  QObject::connect(&signals_, &SignalBridge::terminationRequested, &delegate,
                   &AppDelegate::applicationShouldTerminate);

  delegate.applicationWillFinishLaunching();
  QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                            Qt::QueuedConnection);
  return app.exec();
}
