#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the main thread, so that they
// quit through the same path as the menus. The handler only writes one byte
// to a socket pair; the main loop reads it.
class SignalBridge : public QObject {
  Q_OBJECT

 public:
  explicit SignalBridge(QObject* parent = nullptr);
  ~SignalBridge() override;

 signals:
  void terminationRequested();

 private:
  void readPending();
  QSocketNotifier* notifier_ = nullptr;
};
