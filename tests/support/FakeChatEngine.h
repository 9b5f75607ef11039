#pragma once

#include "support/ChatWebEngine.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace support_test {

// A web view that records what the panel asks of it; the test plays the
// engine's part by calling the panel's events.
class FakeChatView : public ChatWebView {
 public:
  FakeChatView(ChatWebEvents& events, QWidget* parent) : ChatWebView(parent), events(events) {}

  void load(const QUrl& url) override {
    loads.append(url);
    current = url;
  }
  void stop() override { ++stops; }
  void runScript(const QString& script) override { scripts.append(script); }
  QUrl url() const override { return current; }

  ChatWebEvents& events;
  QList<QUrl> loads;
  QStringList scripts;
  QUrl current;
  int stops = 0;
};

class FakeChatEngine : public ChatWebFactory {
 public:
  ChatWebView* create(const ChatProfile& given, ChatWebEvents& events, QWidget* parent) override {
    profile = given;
    ++made;
    view = new FakeChatView(events, parent);
    return view;
  }

  ChatProfile profile;
  QPointer<FakeChatView> view;
  int made = 0;
};

}  // namespace support_test
