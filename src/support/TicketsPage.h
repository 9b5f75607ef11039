#pragma once

#include "core/SupportModels.h"
#include "model/Clock.h"
#include "support/TicketCard.h"
#include "ui/lists/VirtualGridOf.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class ListFrame;
class LookEmpty;
class StyledButton;
class TextLabel;

// The sub-page "我的工单": one card per ticket as the core lists them, under a
// line that counts the open ones, with "提交工单" in the header. A user has
// one open ticket at a time, so "提交工单" points to the open one instead of
// opening the form. The list lives in the page cache under "tickets"; while
// the page is on screen it is fetched afresh every 30 s, after every change
// and whenever a conversation closes.
class TicketsPage : public QWidget {
  Q_OBJECT

 public:
  explicit TicketsPage(AppModel& m, QWidget* parent = nullptr);
  ~TicketsPage() override;

  // Shows the cached list, then (forced, or older than 60 s) the live one.
  // A timed load (the page's timer) never asks again for a list refused for
  // its size.
  QCoro::Task<> load(bool force, bool timed = false);
  // "提交工单": the new-ticket dialog, unless a ticket is still open.
  QCoro::Task<> create();
  // Closes one ticket at the provider (one request per ticket at a time).
  QCoro::Task<> close(qint64 id);
  // The conversation of one ticket; the list reloads when it closes.
  void openChat(qint64 id);

  const std::optional<QList<Ticket>>& tickets() const { return tickets_; }
  const std::optional<QString>& error() const { return error_; }
  // The core's list was too large for the core link: nothing is listed.
  bool tooLarge() const { return tooLarge_; }
  bool isClosing(qint64 id) const { return closing_.contains(id); }
  bool refreshing() const { return timer_ != nullptr; }

  StyledButton* createButton() const { return create_; }
  // The panel shown instead of the list (loading, failed, empty); null with a list.
  LookEmpty* panel() const;
  // The count line; null without a list of tickets.
  TextLabel* countLine() const;
  VirtualGrid* grid() const { return grid_; }
  // The cards in use (those in sight), in the core's order.
  QList<TicketCard*> cards() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // A forced load after a dialog of the page ended.
  void reloadSoon();
  void showTickets(const QList<Ticket>& tickets);
  void render();
  void buildList();
  TicketCard* makeCard();
  void showList();

  AppModel& m_;
  std::optional<QList<Ticket>> tickets_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  QSet<qint64> closing_;
  std::unique_ptr<Clock::Repeater> timer_;

  StyledButton* create_ = nullptr;
  // An unchanged answer keeps the panel, or the cards and the pointer over one of them.
  ListFrame* frame_ = nullptr;
  VirtualGridOf<TicketCard, Ticket>* grid_ = nullptr;
};
