#pragma once

#include <QWidget>

class TextLabel;

// The live-chat panel's window: a status line in its middle until the page
// covers it for good, painted in the appearance in effect, and closed by
// Escape and Ctrl+W as well as by its title bar. The program shows it on its
// own when the web engine cannot run; the chat helper shows it with the web
// view in it.
class ChatPanelView : public QWidget {
  Q_OBJECT

 public:
  explicit ChatPanelView(QWidget* parent = nullptr);

  void setStatus(const QString& text);
  TextLabel* status() const { return status_; }
  // Puts the page into the panel, hidden until showPage().
  void setPage(QWidget* page);
  // The page covers the status line for good.
  void showPage();
  bool pageShown() const { return pageShown_; }
  // The keyboard and a screen reader land in the panel as it opens: on the
  // page once it shows, on the panel itself (its title and status line)
  // before.
  void takeFocus();
  // Repaints in the appearance now in effect.
  void appearanceChanged();

 signals:
  // The window was closed, however that came about.
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TextLabel* status_;
  QWidget* statusBox_;
  QWidget* page_ = nullptr;
  bool pageShown_ = false;
};
