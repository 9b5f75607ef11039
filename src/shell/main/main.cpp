/*
 * Starts the application: builds the delegate, connects termination requests to it, runs the event
 * loop and returns its exit code.
 */
#include "shell/AppDelegate.h"
#include "shell/RootView.h"
#include "shell/SignalBridge.h"

#ifdef YARVO_HAS_ACCOUNT
#include "account/AuthView.h"
#endif

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Yarvo"));

#ifdef YARVO_HAS_ACCOUNT
  RootView::setAuthFactory([](AppModel& m) -> QWidget* { return new AuthView(m); });
#endif

  // Lives for the whole process: the application object does not own it.
  auto* delegate = new AppDelegate;
  SignalBridge signals_;
  QObject::connect(&signals_, &SignalBridge::terminationRequested, delegate,
                   &AppDelegate::applicationShouldTerminate);

  delegate->applicationWillFinishLaunching();
  // Queued, so this second launch step runs only when exec() processes events, after
  // applicationWillFinishLaunching() has returned.
  QMetaObject::invokeMethod(delegate, &AppDelegate::applicationDidFinishLaunching,
                            Qt::QueuedConnection);
  const int code = app.exec();
  delete delegate;
  return code;
}
