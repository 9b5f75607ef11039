#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Runs a view's refresh when something it shows may have changed, but only
// while the view's window is on screen. A window closed to the tray or
// minimised redraws nothing for the model's polls; it catches up once, when
// it is shown again. A view that has never been in a shown window (built
// offscreen, as in tests) refreshes at once.
class ShownRefresh : public QObject {
 public:
  // Owned by view.
  ShownRefresh(QWidget* view, std::function<void()> refresh);

  // Asks for a refresh on every emission of signal.
  template <class Sender, class Signal>
  ShownRefresh* on(const Sender* sender, Signal signal) {
    connect(sender, signal, this, &ShownRefresh::request);
    return this;
  }

  // Refreshes now when the window is on screen, else once it is.
  void request();
  // A refresh waits for the window to be shown.
  bool pending() const { return pending_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* view_;
  std::function<void()> refresh_;
  QPointer<QWindow> watched_;
  bool pending_ = false;
};
