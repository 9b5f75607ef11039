#pragma once

#include <QWidget>

#include <optional>

class ToastView;

// Transient messages at the bottom edge of the main window, centred, above
// any dialog. Clicks pass through to the window below.
class ToastPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ToastPanel(QWidget* window);

  // Shows the text (re-centred on the window's current size), or hides the
  // panel for none or while the window is not visible.
  void showToast(const std::optional<QString>& text);
  QString text() const;

 private:
  ToastView* view_ = nullptr;
};
