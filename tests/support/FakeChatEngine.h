/*
 * Stands in for the chat engine and its window, so the chat can be tested without a web component.
 * The engine's open() gives the caller the owning pointer and keeps a plain one, through which a
 * test reads the records and fires events. The window's destructor reports back into a flag of the
 * engine, so the engine has to outlive its windows.
 */
#pragma once

#include "support/ChatWindow.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace support_test {

// A chat window that records what the panel asks of it; the test plays the
// engine's part by calling the panel's events.
class FakeChatWindow : public ChatWindow {
 public:
  explicit FakeChatWindow(ChatWindowEvents& events) : events(events) {}
  ~FakeChatWindow() override {
    if (gone) *gone = true;
  }

  void setTitle(const QString& text) override { title = text; }
  void setStatus(const QString& text) override { status = text; }
  void setDark(bool on) override { dark = on; }
  void place(const ChatPlacement& where) override { placements.append(where); }
  void moveBy(const QPoint& delta) override { moved += delta; }
  void show() override { ++shows; }
  void showPage() override { pageShown = true; }
  void load(const QUrl& url) override {
    // The list keeps the history, while current is what url() answers; a test may overwrite it to
    // pose as a page that has moved on.
    loads.append(url);
    current = url;
  }
  void stop() override { ++stops; }
  void runScript(const QString& script) override { scripts.append(script); }
  QUrl url() const override { return current; }

  ChatWindowEvents& events;
  QString title;
  QString status;
  bool dark = false;
  QList<ChatPlacement> placements;
  QPoint moved;
  int shows = 0;
  bool pageShown = false;
  QList<QUrl> loads;
  QStringList scripts;
  QUrl current;
  int stops = 0;
  // Points to the engine's windowGone. Null means that nobody is told.
  bool* gone = nullptr;
};

class FakeChatEngine : public ChatEngine {
 public:
  std::unique_ptr<ChatWindow> open(const ChatProfile& given, ChatWindowEvents& events) override {
    profile = given;
    ++made;
    // One flag serves one window at a time: the former window must be gone before this line.
    windowGone = false;
    // From here the name means the local window, so the counter has to be raised above.
    auto made = std::make_unique<FakeChatWindow>(events);
    made->gone = &windowGone;
    window = made.get();
    return made;
  }

  ChatProfile profile;
  FakeChatWindow* window = nullptr;  // valid while windowGone is false
  bool windowGone = true;
  int made = 0;
};

}  // namespace support_test
