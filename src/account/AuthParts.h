#pragma once

#include <QWidget>

class AppModel;

// The service logo of the sign-in header: the provider's logo clipped to a
// rounded square, or a drawn mark while the core has none. Follows the model.
class AuthLogo : public QWidget {
  Q_OBJECT

 public:
  AuthLogo(AppModel& model, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppModel& m_;
  int size_;
};

// The rounded box behind the notice of an ended sign-in: Theme.surface with
// a hairline Theme.border outline, radius 10.
class NoticeBox : public QWidget {
  Q_OBJECT

 public:
  explicit NoticeBox(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
