#pragma once

#include <QWidget>

#include <optional>

class ToastView;

// Transient messages at the bottom edge of the main window, centred, above
// any dialog. Clicks pass through to the window below. The panel hides while
// the application is not the active one and comes back, with the toast still
// running, when it is active again.
class ToastPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ToastPanel(QWidget* window);

  // Shows the text (re-centred on the window's current size), or hides the
  // panel for none or while the window is not visible.
  void showToast(const std::optional<QString>& text);
  QString text() const;

  // Follows the application's state: hidden while inactive, shown again when active.
  void followApplicationState(Qt::ApplicationState state);

 private:
  void place();

  ToastView* view_ = nullptr;
  // The toast running now, kept while the application is inactive.
  std::optional<QString> current_;
  bool active_;
};
