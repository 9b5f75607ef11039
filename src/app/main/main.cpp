#include "app/CommandLine.h"
#include "app/Program.h"
#include "base/L.h"
#include "core/Heap.h"
#include "shell/SignalBridge.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int printed(const QString& text, FILE* stream, int status) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  return status;
}

// Another instance runs but took nothing: starting a second on the same core
// would end up with two programs that each tell it to quit.
int otherInstanceSilent() {
  return printed(L::format("%s 已在运行，但没有应答", CommandLine::displayName()) + u'\n', stderr,
                 1);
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
  const QString instancePath = SingleInstance::serverPath(AppDelegate::tenantID());
  const SingleInstance::Handoff handoff = SingleInstance::Handoff::ofThisProcess(arguments);
  switch (SingleInstance::handOver(instancePath, handoff)) {
    case SingleInstance::Reach::taken:
      return 0;
    case SingleInstance::Reach::silent:
      return otherInstanceSilent();
    case SingleInstance::Reach::nobody:
      break;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));
  QGuiApplication::setDesktopFileName(QStringLiteral(YARVO_APP_ID));
  SingleInstance::Claim claim = SingleInstance::claim(instancePath, handoff);
  if (!claim.first) return claim.other == SingleInstance::Reach::taken ? 0 : otherInstanceSilent();

  Program program;
  program.acceptHandoffs(*claim.first);
  AppDelegate& delegate = program.delegate();
  // A window too busy to read the request still ends: the watchdog quits for it.
  SignalBridge signals_(delegate.terminationBackstop());
  QObject::connect(&signals_, &SignalBridge::terminationRequested, &delegate,
                   &AppDelegate::applicationShouldTerminate);

  delegate.applicationWillFinishLaunching();
  QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                            Qt::QueuedConnection);
  return app.exec();
}
