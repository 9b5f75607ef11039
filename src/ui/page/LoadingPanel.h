#pragma once

#include <QWidget>

class QVBoxLayout;

// The content of a page that waits for its first answer: a small spinner,
// centred with 40 of space around it, until the page says it is ready; then
// the page's own column of content.
class LoadingPanel : public QWidget {
  Q_OBJECT

 public:
  explicit LoadingPanel(QWidget* parent = nullptr);

  // The column the page fills (no margins, no spacing).
  QVBoxLayout* column() const { return column_; }
  void setReady(bool ready);
  bool ready() const;

 private:
  QWidget* spinner_;
  QWidget* content_;
  QVBoxLayout* column_;
};
