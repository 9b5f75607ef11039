#pragma once

#include "support/ChatWindow.h"
#include "support/RemoteChatWindow.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

// The live chat's web engine, run in the chat helper program (yarvo-chat):
// one helper for each chat, started when the chat opens and ended when it
// closes, so that the engine's memory goes back with the panel and its
// crashes end the helper, never the program.
//
// Before each start it checks what would make the engine end at once: a user
// of root with the engine's sandbox on (the engine refuses to run so), and a
// missing helper program, of ours or of the engine. The sandbox stays on: only
// the user can switch it off, as the engine documents. The chat helper runs
// as the user: it is taken only from where the install puts it, and never
// from a place another account could have written it to.
class ChatHelperEngine : public ChatEngine {
 public:
  // What a start would find.
  struct Facts {
    bool root = false;
    // Switched off by the user: QTWEBENGINE_DISABLE_SANDBOX set, or
    // "--no-sandbox" among QTWEBENGINE_CHROMIUM_FLAGS.
    bool sandboxOff = false;
    // The chat helper program; empty when none was found.
    QString helper;
    // Helper programs passed over for their unsafe place.
    QStringList refused;
    // The engine's own helper (QtWebEngineProcess); empty when none was found.
    QString engineProcess;
  };
  using Probe = std::function<Facts()>;

  explicit ChatHelperEngine(Probe probe = ofThisProcess, RemoteChatWindow::Limits limits = {});

  std::unique_ptr<ChatWindow> open(const ChatProfile& profile, ChatWindowEvents& events) override;
  ChatTrouble trouble() const override { return trouble_; }

  // The facts of a process with this environment: the chat helper is the
  // first program among helperPlaces in a safe place; the engine looks for its helper where
  // QTWEBENGINEPROCESS_PATH says, else in engineFolders and the chat helper's
  // own folder.
  static Facts gather(const QProcessEnvironment& environment, bool root,
                      const QStringList& helperPlaces, const QStringList& engineFolders);
  // The facts of this process.
  static Facts ofThisProcess();
  // Why the engine cannot start, for the log; empty when it can.
  static QString problem(const Facts& facts);
  // What the user is told when problem() is not empty.
  static ChatTrouble troubleOf(const Facts& facts);
  // Whether no other account could have put the program there: it and every
  // folder above it (links resolved) belong to this user or to root, no one
  // else can write to the program or its folder, and the folders above are
  // writable by others only with the sticky bit (as /tmp is).
  static bool safePlace(const QString& program);

  // The file name of the chat helper program.
  static QString helperName();
  // Where the chat helper is looked for, in order: beside the program, in
  // the libexec folder of the install prefix the build was made for (an
  // absolute path), and (for programs that run inside the build, as tests
  // do) in the build folder.
  static QStringList helperPlaces();

 private:
  Probe probe_;
  RemoteChatWindow::Limits limits_;
  ChatTrouble trouble_ = ChatTrouble::missing;
};
