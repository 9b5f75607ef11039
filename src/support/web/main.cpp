// The chat helper: runs the live chat's web engine for the program, which
// starts it for one chat and talks to it over its standard input and output
// (ChatLink). It is no program to start by hand.
#include "ChatHelper.h"

#include "ui/access/Accessibility.h"

#include <QApplication>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The web engine's own code deletes some objects through a base of another
// size, which the sanitizer of a test build reports although nothing is
// wrong in ours.
extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
#endif
#endif

int main(int argc, char** argv) {
  // The pipe to the program keeps standard output for itself: whatever Qt or
  // the engine print goes to standard error.
  const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
  ::fcntl(STDIN_FILENO, F_SETFD, FD_CLOEXEC);
  if (::isatty(STDIN_FILENO)) {
    std::fputs("yarvo-chat: started by the program for its live chat, not by hand\n", stderr);
    return 2;
  }
  // The engine draws with contexts shared with the application's.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // The panel's painted status line reads to a screen reader.
  Accessibility::install();
  ChatHelper helper(STDIN_FILENO, out);
  return app.exec();
}
