#pragma once

#include "support/panel/ChatLink.h"

#include <QUrl>

// What the page of a chat reports, and the one thing it asks: whether a
// navigation may go ahead. Implemented by the panel (SupportChat), which
// decides; in the chat helper, by its side of the pipe, which asks the panel.
// Called on the main thread.
class ChatPageEvents {
 public:
  virtual ~ChatPageEvents() = default;
  // Each navigation, of the page and of its frames: load it or not.
  virtual bool allowsNavigation(const QUrl& url) = 0;
  // A link or script asked for a new window; none is ever made. userGesture:
  // the request came from the user's click or key, not from a script alone.
  virtual void newWindowRequested(const QUrl& url, bool userGesture) = 0;
  // url: the page's address once the load finished.
  virtual void navigationFinished(const QUrl& url) = 0;
  virtual void navigationFailed(const ChatLink::LoadFailure& failure) = 0;
};
