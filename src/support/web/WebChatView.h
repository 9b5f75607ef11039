#pragma once

#include "support/panel/ChatPageEvents.h"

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
  WebChatView(const ChatLink::Profile& profile, ChatPageEvents& events, QWidget* parent = nullptr);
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
  ChatPageEvents& events_;
  QWebEngineProfile* profile_;
  Page* page_;
  QWebEngineView* view_;
};
