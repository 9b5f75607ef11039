#include "app/Program.h"
#include "shell/SignalBridge.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));

  Program program;
  AppDelegate& delegate = program.delegate();
  SignalBridge signals_;
  QObject::connect(&signals_, &SignalBridge::terminationRequested, &delegate,
                   &AppDelegate::applicationShouldTerminate);

  delegate.applicationWillFinishLaunching();
  QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                            Qt::QueuedConnection);
  return app.exec();
}
