/*
 * Decides whether the chat helper can be started and, if so, makes the window that runs it. open()
 * takes a fresh set of facts from the probe, logs the helpers passed over, and lets problem() turn
 * the facts into either a log text or a go-ahead. By default the probe is ofThisProcess(), which
 * feeds gather() with the real environment, user and folders, so the rules themselves work on
 * plain values. Only trouble_ changes between calls.
 */
#include "support/ChatHelperEngine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <sys/stat.h>
#include <unistd.h>

#ifndef YARVO_CHAT_HELPER_LIBEXEC_DIR
#define YARVO_CHAT_HELPER_LIBEXEC_DIR ""
#endif
#ifndef YARVO_CHAT_HELPER_BUILD_DIR
#define YARVO_CHAT_HELPER_BUILD_DIR ""
#endif
#ifndef YARVO_BUILD_ROOT
#define YARVO_BUILD_ROOT ""
#endif

namespace {

bool isProgram(const QString& path) {
  const QFileInfo file(path);
  return file.isFile() && file.isExecutable();
}

bool sandboxSwitchedOff(const QProcessEnvironment& environment) {
  // The engine reads the first as set whatever its value.
  if (environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"))) return true;
  // Flags are compared as whole words: "--a --no-sandbox" counts, "--no-sandbox-x" does not.
  const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return flags.contains(QStringLiteral("--no-sandbox"));
}

}  // namespace

ChatHelperEngine::ChatHelperEngine(Probe probe, RemoteChatWindow::Limits limits)
    : probe_(std::move(probe)), limits_(limits) {}

std::unique_ptr<ChatWindow> ChatHelperEngine::open(const ChatProfile& profile,
                                                   ChatWindowEvents& events) {
  // Probed at each opening, so with the default probe a helper installed while the program runs is
  // found the next time.
  const Facts facts = probe_();
  for (const QString& refused : facts.refused) {
    qWarning().noquote() << "live chat: not starting" << refused
                         << "- another account could have written it there";
  }
  const QString why = problem(facts);
  if (!why.isEmpty()) {
    qWarning().noquote() << "live chat:" << why;
    // Set only on this path and not reset by a later success, so it describes the last opening
    // that returned null.
    trouble_ = troubleOf(facts);
    return nullptr;
  }
  return std::make_unique<RemoteChatWindow>(facts.helper, profile, events, limits_);
}

ChatHelperEngine::Facts ChatHelperEngine::gather(const QProcessEnvironment& environment, bool root,
                                                 const QStringList& helperPlaces,
                                                 const QStringList& engineFolders) {
  Facts facts;
  facts.root = root;
  facts.sandboxOff = sandboxSwitchedOff(environment);
  // The first program that passes safePlace() ends the search. One that fails is noted and the
  // next place is tried; places after the chosen one are not looked at and so never appear in
  // refused.
  for (const QString& place : helperPlaces) {
    if (!isProgram(place)) continue;
    if (!safePlace(place)) {
      facts.refused.append(place);
      continue;
    }
    facts.helper = place;
    break;
  }
  // Where the engine itself looks: only the named path when one is given.
  const QString engineName = QStringLiteral("QtWebEngineProcess");
  const QString named = environment.value(QStringLiteral("QTWEBENGINEPROCESS_PATH"));
  QStringList places;
  // A named path replaces the folders rather than preceding them: if it is no program,
  // engineProcess stays empty even when a folder holds one.
  if (!named.isEmpty()) {
    places.append(named);
  } else {
    for (const QString& folder : engineFolders) places.append(QDir(folder).filePath(engineName));
    // Needs the helper search above to be finished, since its result adds the last place.
    if (!facts.helper.isEmpty()) {
      places.append(QFileInfo(facts.helper).dir().filePath(engineName));
    }
  }
  for (const QString& place : places) {
    if (isProgram(place)) {
      facts.engineProcess = place;
      break;
    }
  }
  return facts;
}

ChatHelperEngine::Facts ChatHelperEngine::ofThisProcess() {
  return gather(QProcessEnvironment::systemEnvironment(), ::geteuid() == 0, helperPlaces(),
                {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)});
}

QString ChatHelperEngine::problem(const Facts& facts) {
  // The order decides which reason is given when several apply: a missing program is reported
  // before the root check.
  if (facts.helper.isEmpty()) {
    return QStringLiteral("the chat helper %1 is missing (looked in %2)")
        .arg(helperName(), helperPlaces().join(QStringLiteral(", ")));
  }
  if (facts.engineProcess.isEmpty()) {
    return QStringLiteral("the web engine's QtWebEngineProcess is missing");
  }
  if (facts.root && !facts.sandboxOff) {
    return QStringLiteral(
        "the web engine does not run as root with its sandbox on; run the program as an "
        "ordinary user (QTWEBENGINE_DISABLE_SANDBOX=1 runs it without the sandbox, at your "
        "own risk)");
  }
  return QString();
}

ChatTrouble ChatHelperEngine::troubleOf(const Facts& facts) {
  // Mirrors the order of problem(): asRoot only when both programs were found. The two must change
  // together, or the log and the user would be told different reasons.
  if (!facts.helper.isEmpty() && !facts.engineProcess.isEmpty() && facts.root &&
      !facts.sandboxOff) {
    return ChatTrouble::asRoot;
  }
  return ChatTrouble::missing;
}

bool ChatHelperEngine::safePlace(const QString& program) {
  // Links are resolved first, so the owner and mode checks apply to the real file and its real
  // folders. The result is empty when the file does not exist.
  const QString real = QFileInfo(program).canonicalFilePath();
  if (real.isEmpty()) return false;
  const auto trustedOwner = [](const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == 0;
  };
  struct stat info {};
  // Mode 0755 passes; 0775 fails because the group may write.
  if (::stat(QFile::encodeName(real).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !trustedOwner(info) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return false;
  }
  QDir folder = QFileInfo(real).dir();
  // own is true only for the program's own folder, where the sticky bit is no excuse. With /tmp at
  // mode 1777, a program directly in /tmp is refused, while one in /tmp/a passes if a is writable
  // by its owner alone.
  for (bool own = true;; own = false) {
    if (::stat(QFile::encodeName(folder.path()).constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || !trustedOwner(info)) {
      return false;
    }
    // Others may add files to a sticky folder above, but not move ours.
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersWrite && (own || (info.st_mode & S_ISVTX) == 0)) return false;
    if (folder.isRoot()) return true;
    if (!folder.cdUp()) return false;
  }
}

QString ChatHelperEngine::helperName() {
  return QStringLiteral("yarvo-chat");
}

QStringList ChatHelperEngine::helperPlaces() {
  QStringList out;
  // The program's folder is known only once the application object exists; before that the list is
  // empty and no helper is found.
  if (!QCoreApplication::instance()) return out;
  const QString programFolder = QCoreApplication::applicationDirPath();
  out.append(QDir(programFolder).filePath(helperName()));
  // Never a path relative to the program: a copy of it in a folder whose
  // parent others can write to would take a helper of theirs.
  const QString libexec = QStringLiteral(YARVO_CHAT_HELPER_LIBEXEC_DIR);
  if (QDir::isAbsolutePath(libexec)) {
    const QString installed = QDir(libexec).filePath(helperName());
    if (!out.contains(installed)) out.append(installed);
  }
  // The build folder only serves programs that run inside the same build
  // (tests, tools): an installed program never starts a program from the
  // folder it was built in.
  const QString buildRoot = QStringLiteral(YARVO_BUILD_ROOT);
  // The slash makes the match end at a folder name: with the root /w/build, /w/build/bin matches
  // and /w/build2/bin does not. Both sides are canonical, so a link in either path does not
  // matter.
  if (!buildRoot.isEmpty() &&
      QDir(programFolder).canonicalPath().startsWith(QDir(buildRoot).canonicalPath() + u'/')) {
    const QString built = QDir(QStringLiteral(YARVO_CHAT_HELPER_BUILD_DIR)).filePath(helperName());
    if (!out.contains(built)) out.append(built);
  }
  return out;
}
