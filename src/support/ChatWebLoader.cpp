/*
 * Turns a list of possible paths into one loaded plug-in, or into a text that says what was wrong
 * with each. shared() feeds candidates() to load() once and keeps the result, while a direct call
 * of load() tries its paths anew.
 */
#include "support/ChatWebLoader.h"

#include "support/ChatWebEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#ifndef YARVO_CHAT_PLUGIN_BUILD_DIR
#define YARVO_CHAT_PLUGIN_BUILD_DIR ""
#endif
#ifndef YARVO_BUILD_ROOT
#define YARVO_BUILD_ROOT ""
#endif

namespace ChatWebLoader {

QString fileName() {
#if defined(Q_OS_MACOS)
  return QStringLiteral("libyarvo_chat_web.dylib");
#elif defined(Q_OS_WIN)
  return QStringLiteral("yarvo_chat_web.dll");
#else
  return QStringLiteral("libyarvo_chat_web.so");
#endif
}

QStringList candidates() {
  QStringList out;
  // Keeps the order of the calls and drops repeats, so a path is tried and reported once.
  const auto add = [&out](const QString& folder) {
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(fileName());
    if (!out.contains(path)) out.append(path);
  };
  if (!QCoreApplication::instance()) return out;
  const QString programFolder = QCoreApplication::applicationDirPath();
  add(programFolder);
  // The build folder only serves programs that run inside the same build
  // (tests, tools): an installed program never loads code from a path that
  // was compiled in.
  const QString buildRoot = QStringLiteral(YARVO_BUILD_ROOT);
  if (!buildRoot.isEmpty() &&
      QDir(programFolder).canonicalPath().startsWith(QDir(buildRoot).canonicalPath() + u'/')) {
    add(QStringLiteral(YARVO_CHAT_PLUGIN_BUILD_DIR));
  }
  return out;
}

Result load(const QStringList& candidates) {
  Result result;
  QStringList problems;
  for (const QString& path : candidates) {
    if (!QFileInfo::exists(path)) {
      problems.append(path + QStringLiteral(": not found"));
      continue;
    }
    auto* loader = new QPluginLoader(path);
    QObject* instance = loader->instance();
    // The cast gives null both when nothing could be loaded and when the loaded object has another
    // interface; instance tells the two apart for the message below.
    auto* factory = qobject_cast<ChatWebFactory*>(instance);
    if (factory) {
      // Kept, never deleted: the library stays loaded for good.
      static auto* const kept = new QList<QPluginLoader*>;
      kept->append(loader);
      result.factory = factory;
      result.problem.clear();
      return result;
    }
    // The error text is read before the loader is unloaded and deleted.
    problems.append(
        path + QStringLiteral(": ") +
        (instance ? QStringLiteral("not a chat web view plug-in") : loader->errorString()));
    loader->unload();
    delete loader;
  }
  result.problem = problems.isEmpty() ? QStringLiteral("no place to look for the plug-in")
                                      : problems.join(QStringLiteral("; "));
  return result;
}

const Result& shared() {
  // A failure is kept as well: a plug-in put in place later is found only after a restart.
  static const Result result = load(candidates());
  return result;
}

}  // namespace ChatWebLoader
