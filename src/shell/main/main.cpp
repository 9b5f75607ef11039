#include "shell/AppDelegate.h"
#include "shell/SignalBridge.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));

  // Lives for the whole process: the application object does not own it.
  auto* delegate = new AppDelegate;
  SignalBridge signals_;
  QObject::connect(&signals_, &SignalBridge::terminationRequested, delegate,
                   &AppDelegate::applicationShouldTerminate);

  delegate->applicationWillFinishLaunching();
  QMetaObject::invokeMethod(delegate, &AppDelegate::applicationDidFinishLaunching,
                            Qt::QueuedConnection);
  const int code = app.exec();
  delete delegate;
  return code;
}
