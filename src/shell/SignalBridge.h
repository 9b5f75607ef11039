#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the main thread, so that they
// quit through the same path as the menus. The handler only writes one byte
// to a socket pair; the main loop reads it.
//
// A main thread busy with a long piece of work reads nothing, so a bridge
// given a backstop also keeps a watchdog thread: when the main thread has not
// taken a request within the grace period, the watchdog tells the core to
// quit itself and ends the process; and whoever took the request, the process
// ends by the limit.
class SignalBridge : public QObject {
  Q_OBJECT

 public:
  using Milliseconds = std::chrono::milliseconds;

  struct Backstop {
    // How long the main thread has to take a request.
    Milliseconds grace{1000};
    // After a request the process ends by then, whatever the main thread does.
    Milliseconds limit{3500};
    // Tells the core to quit, waiting no longer than the time given.
    std::function<void(Milliseconds)> quit;
    // Ends the process (std::_Exit(0) when unset).
    std::function<void()> end;
  };

  explicit SignalBridge(QObject* parent = nullptr);
  SignalBridge(Backstop backstop, QObject* parent = nullptr);
  ~SignalBridge() override;

 signals:
  void terminationRequested();

 private:
  void install();
  void readPending();
  QSocketNotifier* notifier_ = nullptr;
  bool armed_ = false;
};
