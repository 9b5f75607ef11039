#include "ChatWebPlugin.h"

#include "WebChatView.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Exported by Qt GUI, and used the same way by the web engine's own start-up.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

// The web engine draws with GL contexts shared with one of the
// application's, which Qt makes at start only when asked to before the
// application object exists. Asking there would load GL into every run of
// the program; the first chat makes it here instead, before the engine
// starts. Even a context that could not be created is set, as an invalid
// one: the engine then draws without GL rather than failing.
void prepareGraphics() {
  if (qt_gl_global_share_context()) return;
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  context->create();
  qt_gl_set_global_share_context(context);
}

}  // namespace

ChatWebView* ChatWebPlugin::create(const ChatProfile& profile, ChatWebEvents& events,
                                   QWidget* parent) {
  prepareGraphics();
  return new WebChatView(profile, events, parent);
}
