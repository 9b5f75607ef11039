#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <QtPlugin>

#include <memory>

// What the live-chat panel needs of a web engine, as a plug-in interface: the
// program never links the web engine, and loads the plug-in that implements
// this (ChatWebLoader) the first time a chat opens. Every decision (which
// pages may load, where the account script runs, what a failure says) stays
// with the panel; the plug-in only reports and obeys.

// Where the web data of a chat is kept.
struct ChatProfile {
  // The persistent store's name; empty: nothing is kept on disk.
  QString storageName;
  // Added to the engine's own user agent.
  QString userAgentSuffix;
};

// A failed load, in the engine's terms.
struct ChatLoadFailure {
  enum class Domain { connection, certificate, http, dns, internal, other };
  Domain domain = Domain::other;
  int code = 0;  // the engine's error code
  QString text;
};

// Implemented by the panel; called on the main thread.
class ChatWebEvents {
 public:
  virtual ~ChatWebEvents() = default;
  // Each navigation, of the page and of its frames: load it or not.
  virtual bool allowsNavigation(const QUrl& url) = 0;
  // A link or script asked for a new window; none is ever made.
  virtual void newWindowRequested(const QUrl& url) = 0;
  virtual void navigationFinished(const QUrl& url) = 0;
  virtual void navigationFailed(const ChatLoadFailure& failure) = 0;
};

// The web view of one chat. Its pages are never given a new window, a
// download or a permission.
class ChatWebView : public QWidget {
 public:
  using QWidget::QWidget;

  virtual void load(const QUrl& url) = 0;
  virtual void stop() = 0;
  // Runs a script in the page's own JavaScript world; the result is dropped.
  virtual void runScript(const QString& script) = 0;
  virtual QUrl url() const = 0;
};

class ChatWebFactory {
 public:
  virtual ~ChatWebFactory() = default;
  // events must outlive the view.
  virtual ChatWebView* create(const ChatProfile& profile, ChatWebEvents& events,
                              QWidget* parent) = 0;
};

#define ChatWebFactory_iid "net.yarvo.client.ChatWebFactory/1"
Q_DECLARE_INTERFACE(ChatWebFactory, ChatWebFactory_iid)
