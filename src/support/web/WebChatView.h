#pragma once

#include "support/panel/ChatLink.h"

#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

// A chat's web view on Qt WebEngine: its own profile (kept on disk under the
// given name, or off the record), every navigation and new window handed to
// a decision from outside, and the outcome of each load reported back. Its
// pages are never given a new window, a download or a permission.
class WebChatView : public QWidget {
 public:
  // Called on the main thread.
  class Events {
   public:
    virtual ~Events() = default;
    // Each navigation, of the page and of its frames: load it or not.
    virtual bool allowsNavigation(const QUrl& url) = 0;
    virtual void newWindowRequested(const QUrl& url) = 0;
    // url: the page's address once the load finished.
    virtual void navigationFinished(const QUrl& url) = 0;
    virtual void navigationFailed(const ChatLink::LoadFailure& failure) = 0;
  };

  WebChatView(const ChatLink::Profile& profile, Events& events, QWidget* parent = nullptr);
  ~WebChatView() override;

  void load(const QUrl& url);
  void stop();
  // Runs a script in the page's own JavaScript world; the result is dropped.
  void runScript(const QString& script);
  QUrl url() const;
  // What shows where the page has not painted yet.
  void setBackground(const QColor& colour);

 private:
  class Page;
  Events& events_;
  QWebEngineProfile* profile_;
  Page* page_;
  QWebEngineView* view_;
};
