#pragma once

#include "support/panel/ChatLink.h"
#include "support/panel/ChatPageEvents.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

// What the live-chat panel (SupportChat) needs of the window that shows the
// support page. Every decision (which pages may load, where the account
// script runs, what a failure says, where the window goes) stays with the
// panel; a window only obeys and reports. The web engine's windows live in
// the chat helper program (RemoteChatWindow); a window of the program itself
// (LocalChatWindow) shows the status line alone, when the engine cannot run.

using ChatProfile = ChatLink::Profile;
using ChatLoadFailure = ChatLink::LoadFailure;

// Where the window goes: a frame in screen coordinates (its position is the
// frame's, its size the content's), beside and above a main window, or on
// its own.
struct ChatPlacement {
  QRect frame;
  QWidget* beside = nullptr;
};

// Why a chat shows no page, each with its own message.
enum class ChatTrouble {
  missing,  // a part of the program is missing, damaged or in an unsafe place
  asRoot,   // the engine refuses root while its sandbox is on
  ended,    // the engine ended by itself, or was ended for not keeping to the link
  slow,     // the engine's window did not come up within the start limit
};

// Implemented by the panel; called on the main thread.
class ChatWindowEvents : public ChatPageEvents {
 public:
  // The user closed the window.
  virtual void windowClosed() = 0;
  // The window went away by itself: the engine ended, never started, or was
  // ended for not keeping to the link (`ended`), or for not coming up in time
  // (`slow`).
  virtual void windowLost(ChatTrouble why) = 0;
};

// One chat's window. Destroying it closes the window (without windowClosed)
// and ends its engine.
class ChatWindow {
 public:
  virtual ~ChatWindow() = default;

  virtual void setTitle(const QString& title) = 0;
  // The line shown in the middle while the page is hidden.
  virtual void setStatus(const QString& text) = 0;
  // Repaints in the appearance now in effect.
  virtual void setDark(bool dark) = 0;
  virtual void place(const ChatPlacement& placement) = 0;
  // Follows the main window it sits beside.
  virtual void moveBy(const QPoint& delta) = 0;
  // Shows the window and brings it to the front.
  virtual void show() = 0;
  // The page covers the status line for good.
  virtual void showPage() = 0;

  virtual void load(const QUrl& url) = 0;
  virtual void stop() = 0;
  // Runs a script in the page's own JavaScript world, only while the page is
  // still at url(); the result is dropped.
  virtual void runScript(const QString& script) = 0;
  // The page's address when its last load finished.
  virtual QUrl url() const = 0;
};

// Where the windows come from.
class ChatEngine {
 public:
  virtual ~ChatEngine() = default;
  // A window for one chat, or null when the engine cannot start here (the
  // reason goes to the log). events must outlive the window.
  virtual std::unique_ptr<ChatWindow> open(const ChatProfile& profile,
                                           ChatWindowEvents& events) = 0;
  // Why the last open() gave no window.
  virtual ChatTrouble trouble() const { return ChatTrouble::missing; }
};
