#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QCoroTask>
#include <QPointer>

class AppModel;

// The account refresh of the account page: a small "arrow.clockwise" text
// button that reloads the account at once, refreshes the unpaid order, and
// says how it went in a toast. Shows a spinner while the reload runs and
// ignores taps meanwhile.
class RefreshAccountButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit RefreshAccountButton(AppModel& m, QWidget* parent = nullptr);

  bool busy() const { return busy_; }
  void refresh();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  static QCoro::Task<> run(QPointer<RefreshAccountButton> self, QPointer<AppModel> model);
  void setBusy(bool busy);

  AppModel& m_;
  bool busy_ = false;
  int angle_ = 0;
  QBasicTimer spin_;
};
