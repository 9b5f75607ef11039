#pragma once

#include "core/SupportModels.h"
#include "model/Clock.h"
#include "support/TicketBubble.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class IconCircleButton;
class QScrollArea;
class StyledButton;
class TextEditorBox;
class TextLabel;
class QVariantAnimation;

// The conversation of one ticket in a dialog: the messages as bubbles, and
// while the ticket is open a reply editor with "关闭工单" and "发送". It shows
// the cached copy at once, asks the core for the ticket, and asks again every
// 30 s until the ticket is closed. Whenever it leaves the screen (its close
// button, Esc, another dialog taking the slot, the end of the sign-in), it
// runs onClosed once.
class TicketChat : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    TextLabel* title = nullptr;
    TextLabel* meta = nullptr;
    IconCircleButton* close = nullptr;
    QScrollArea* messages = nullptr;
    // "正在加载…", the failure of a first load, or that the conversation is
    // too large to show.
    TextLabel* placeholder = nullptr;
    TextLabel* closedNotice = nullptr;
    // Under the copy shown: newer messages are too large to load.
    TextLabel* newerTooLarge = nullptr;
    QWidget* replyArea = nullptr;
    TextEditorBox* editor = nullptr;
    TextLabel* error = nullptr;
    StyledButton* closeTicket = nullptr;
    StyledButton* send = nullptr;
  };

  TicketChat(AppModel& m, qint64 id, std::function<void()> onClosed, QWidget* parent = nullptr);
  ~TicketChat() override;

  QCoro::Task<> load();
  QCoro::Task<> send();
  QCoro::Task<> closeTicket();

  // Changes whenever the list should scroll to its end: "" before a ticket
  // is loaded, else "<messages>|<last created_at>|<closed>".
  QString key() const;
  static QString key(const std::optional<Ticket>& ticket);
  // The text on the empty editor.
  QString placeholder() const;

  qint64 id() const { return id_; }
  const std::optional<Ticket>& ticket() const { return ticket_; }
  QString reply() const { return reply_; }
  void setReply(const QString& text);
  const std::optional<QString>& error() const { return error_; }
  // The core link refused the conversation for its size, and the timer asks
  // for it no more. A copy shown stays, with its reply area, under a line
  // that says newer messages are too large to load; without one the dialog
  // says the conversation is too large to show.
  bool tooLarge() const { return tooLarge_; }
  bool sending() const { return sending_; }
  bool closing() const { return closing_; }
  bool refreshing() const { return timer_ != nullptr; }
  const Parts& parts() const { return parts_; }
  // The bubbles in use (those in sight), in the conversation's order.
  QList<TicketBubble*> bubbles() const;
  VirtualGrid* messageList() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString cacheKey() const;
  bool waiting() const;
  void showTooLarge();
  void closeSelf();
  void leftScreen();
  void render();
  void renderMessages();
  void scrollToEnd(bool animated);
  // The newest message takes the focus, else "关闭工单".
  void focusNewest();
  QWidget* buildHeader();
  QWidget* buildMessages();
  QWidget* buildReply();
  // Gives the messages what the window leaves them, down to a floor, before
  // the dialog itself scrolls.
  void fitMessages();
  // Whether the keyboard is still where the dialog put it as it opened.
  bool focusStillAtStart() const;

  AppModel& m_;
  qint64 id_;
  std::function<void()> onClosed_;
  QUuid dialogId_;
  std::optional<Ticket> ticket_;
  QString reply_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  bool sending_ = false;
  bool closing_ = false;
  std::unique_ptr<Clock::Repeater> timer_;
  bool started_ = false;
  bool ended_ = false;

  Parts parts_;
  // Each message by its place in the conversation; a render while the user
  // types compares its list with the one shown, at once when they share it.
  VirtualGridOf<TicketBubble, TicketMessage>* list_ = nullptr;
  QString shownKey_;
  bool followEnd_ = false;
  // The slide to the end while it runs.
  QPointer<QVariantAnimation> slide_;
  QWidget* well_ = nullptr;
  bool editorFocused_ = false;  // the editor took the focus once, when it first opened
  bool firstShown_ = false;     // the first ticket shown has placed the keyboard
};
