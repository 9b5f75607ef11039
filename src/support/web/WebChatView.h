#pragma once

#include "support/ChatWebEngine.h"

class QWebEngineProfile;
class QWebEngineView;
class QWebEnginePage;

// A chat's web view on Qt WebEngine: its own profile (kept on disk under the
// given name, or off the record), navigations and new windows handed to the
// panel's decision, and the outcome of each load reported back.
class WebChatView : public ChatWebView {
 public:
  WebChatView(const ChatProfile& profile, ChatWebEvents& events, QWidget* parent);
  ~WebChatView() override;

  void load(const QUrl& url) override;
  void stop() override;
  void runScript(const QString& script) override;
  QUrl url() const override;

 private:
  class Page;
  ChatWebEvents& events_;
  QWebEngineProfile* profile_;
  Page* page_;
  QWebEngineView* view_;
};
