#pragma once

#include <QWidget>

// The rounded box behind the notice of an ended sign-in: Theme.surface with
// a hairline Theme.border outline, radius 10.
class NoticeBox : public QWidget {
  Q_OBJECT

 public:
  explicit NoticeBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
