#pragma once

#include "ui/access/RecordList.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// The day rows of the daily traffic table, one under the other. The rows are
// widgets of their own (a month at most); a screen reader reads them as a
// list of days, each day named by its cells under their column headers, as
// a sighted user reads a row against the header above it.
class TrafficDays : public QWidget, public AccessibleRecords {
  Q_OBJECT

 public:
  // `rows` are the day rows' widgets, `cells` what each shows.
  TrafficDays(QStringList headers, QList<QWidget*> rows, QList<QStringList> cells,
              QWidget* parent = nullptr);

  // AccessibleRecords
  qsizetype recordCount() const override { return rows_.size(); }
  Spoken spokenRecord(qsizetype index) const override;
  QRect recordRect(qsizetype index) const override;
  qsizetype currentRecord() const override { return -1; }
  qsizetype recordAt(const QPoint& point) const override;
  QWidget* recordWidget(qsizetype index) const override;
  qsizetype recordOfWidget(const QWidget* widget) const override { return rows_.indexOf(widget); }
  QStringList recordActions(qsizetype) const override { return {}; }
  void doRecordAction(qsizetype, const QString&) override {}

 private:
  const QStringList headers_;
  const QList<QWidget*> rows_;
  const QList<QStringList> cells_;
};
