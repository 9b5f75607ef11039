#pragma once

#include "model/Clock.h"
#include "model/ReadBackoff.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

// Keeps a page's live list current while the page is on screen: one read as
// it comes into view, then one every interval on the model's clock, none
// while it is hidden (the window closed to the tray, a sub-page over it). A
// tick is skipped while the previous timed read is still out, so that a core
// that does not answer does not collect a request every interval, and while
// a list the core link refused for its size waits out its back-off
// (ReadBackoff): each such read costs the whole reply. A child of the page:
// it stops with it.
class LiveRefresh : public QObject {
  Q_OBJECT

 public:
  using Load = std::function<QCoro::Task<>()>;

  LiveRefresh(Clock& clock, qint64 intervalMs, Load load, QWidget* page);

  bool running() const { return timer_ != nullptr; }

  // The page's read came back, refused for its size (overCap) or taken.
  void answered(bool overCap);

  // Runs a user's action on the core, then reads the list again, whatever
  // became of the action: the list shows what the core holds, and a failure
  // shows no message of its own.
  QCoro::Task<> afterAction(QCoro::Task<> action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> tick();

  Clock& clock_;
  const qint64 intervalMs_;
  Load load_;
  std::unique_ptr<Clock::Repeater> timer_;
  bool ticking_ = false;
  ReadBackoff backoff_;
};
