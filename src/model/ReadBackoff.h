#pragma once

#include <QtGlobal>

#include <optional>

// When a list that the core link refused for its size is read again on a
// timer. Each such read costs the core and the client the whole reply, and
// a list that long rarely shrinks between two ticks: after a refusal the
// timed reads wait a minute, then twice as long after each further refusal,
// up to ten minutes. A list read whole ends the wait; so does a user who
// looks again (the window shown, the page opened), for one read.
//
//   if (backoff.due(now)) read();       // on each timer tick
//   backoff.refused(now);               // the read was over the cap
//   backoff.fitted();                   // the read was taken whole
//
// Reads a user asks for (an update, a latency test, an action on the list)
// go ahead whatever it says; a refusal of theirs starts the wait again
// without lengthening it.
class ReadBackoff {
 public:
  static constexpr qint64 kFirstWaitMs = 60'000;
  static constexpr qint64 kLongestWaitMs = 600'000;

  // The read made at now was refused for its size. The next timed read
  // waits from now; the wait grows only after a read that waited it out.
  void refused(qint64 now);
  // A read was taken whole: timed reads go ahead again.
  void fitted();
  // The user looks at the list again: the next timed read goes ahead.
  void wake();

  // Whether a timed read at now goes ahead.
  bool due(qint64 now) const;
  // The same, when someone waits for the outcome of a run of reads (a
  // latency test the user started): no longer than waitMs since the last
  // refusal.
  bool due(qint64 now, qint64 waitMs) const;
  // The list was refused and no read has taken it whole since.
  bool waiting() const { return refusedAt_.has_value(); }
  // How long timed reads now wait after a refusal (0 while not waiting).
  qint64 waitMs() const { return waitMs_; }

 private:
  std::optional<qint64> refusedAt_;
  qint64 waitMs_ = 0;
  bool woken_ = false;
};
