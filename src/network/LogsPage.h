#pragma once

#include "core/NetworkModels.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class AppModel;
class LiveRefresh;
class LogView;
class StyledButton;
class TextLabel;
class WindowsSwitch;

// The sub-page "异常日志": the core's log, read again every 1.5 s while the
// page is on screen, with the switch for detailed logging, a button that
// empties the log and one that copies the exported log for support. Every
// failure is silent: the next refresh shows the core's state; only a log too
// large for the core link says so in place of the lines.
class LogsPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kRefreshMs = 1500;

  explicit LogsPage(AppModel& m, QWidget* parent = nullptr);
  ~LogsPage() override;

  const QList<LogLine>& lines() const { return lines_; }
  bool verbose() const { return verbose_; }
  QString copied() const { return copied_; }
  LogView* view() const { return view_; }
  WindowsSwitch* verboseSwitch() const { return switch_; }
  StyledButton* clearButton() const { return clear_; }
  StyledButton* copyButton() const { return copy_; }
  bool refreshing() const;

  QCoro::Task<> load();
  QCoro::Task<> setVerbose(bool on);
  QCoro::Task<> clear();
  QCoro::Task<> copy();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> present(QList<LogLine> lines);
  void refresh();

  AppModel& m_;
  QList<LogLine> lines_;
  quint64 presentRound_ = 0;  // the answer being shown; a newer one takes over
  bool verbose_ = false;
  QString copied_;
  LiveRefresh* refresh_;
  LogView* view_;
  WindowsSwitch* switch_;
  TextLabel* copiedLabel_;
  StyledButton* clear_;
  StyledButton* copy_;
};
