#pragma once

#include "core/WalletModels.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppModel;
class QVBoxLayout;
class StyledButton;
class TextLabel;

// "流量用量": the plan's usage, expiry and next reset with the traffic reset,
// the plan's description, and the daily traffic table with the month's total.
// The table goes through the page cache ("traffic") without an age limit: a
// cached table, or else the core's stored copy, is shown as it is; only the
// user's refresh (or the absence of a stored copy) asks for the live log.
class TrafficPage : public QWidget {
  Q_OBJECT

 public:
  explicit TrafficPage(AppModel& m, QWidget* parent = nullptr);

  QCoro::Task<> load(bool fresh);

  const std::optional<QList<DayTraffic>>& days() const { return days_; }
  const std::optional<QString>& error() const { return error_; }
  // The core's log was too large for the core link: no day is shown.
  bool tooLarge() const { return tooLarge_; }
  bool refreshing() const { return refreshing_; }
  // Bytes of the current month among all the days loaded.
  qint64 monthTotal() const;

  struct Parts {
    StyledButton* refresh = nullptr;  // the table's, or the empty card's
    StyledButton* retry = nullptr;
    StyledButton* resetTraffic = nullptr;
    TextLabel* usageLine = nullptr;
    TextLabel* expiry = nullptr;
    TextLabel* reset = nullptr;
    TextLabel* total = nullptr;
    QWidget* planCard = nullptr;
    QWidget* description = nullptr;
    QList<QStringList> rows;  // the shown day rows' cells
    QList<TextLabel*> headers;  // the table's column headers
    QWidget* days = nullptr;    // the day rows
  };
  const Parts& parts() const { return parts_; }

 private:
  void rebuild();
  void refreshResetButton();
  void setRefreshing(bool refreshing);
  QWidget* planCard();
  QWidget* descriptionCard();
  QWidget* usageBlock();
  QWidget* usageCard(const QList<DayTraffic>& days);
  StyledButton* refreshButton(bool ghost);
  static QWidget* row(const QStringList& cells, bool header);
  static QWidget* info(const QString& caption, TextLabel* value);

  AppModel& m_;
  std::optional<QList<DayTraffic>> days_;
  std::optional<QString> error_;
  bool tooLarge_ = false;
  bool refreshing_ = false;
  QVBoxLayout* body_;
  Parts parts_;
};
