#include "app/Program.h"
#include "core/Heap.h"
#include "shell/SignalBridge.h"

#include <QApplication>

int main(int argc, char** argv) {
  Heap::bound();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));

  Program program;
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
