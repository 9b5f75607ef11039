/*
 * Stacks the ready-made day widgets in one column and answers a screen reader's questions about
 * them from two parallel lists: the widgets give place and hit testing, the cell texts give the
 * spoken name. The same index must mean the same day in both.
 */
#include "wallet/TrafficDays.h"
#include "ui/access/SpokenText.h"

#include <QVBoxLayout>

TrafficDays::TrafficDays(QStringList headers, QList<QWidget*> rows, QList<QStringList> cells,
                         QWidget* parent)
    : QWidget(parent), headers_(std::move(headers)), rows_(std::move(rows)), cells_(std::move(cells)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  for (QWidget* row : rows_) stack->addWidget(row);
}

// "2026/12/01, 上传 (GB) 0.12, 下载 (GB) 1.30, 用量 (GB) 1.42": the date
// needs no header.
AccessibleRecords::Spoken TrafficDays::spokenRecord(qsizetype index) const {
  if (index < 0 || index >= cells_.size()) return {};
  const QStringList& cells = cells_.at(index);
  QStringList parts;
  for (qsizetype i = 0; i < cells.size(); ++i) {
    // A cell past the last header, or under an empty one, is read alone.
    const QString header = i > 0 && i < headers_.size() ? headers_.at(i) : QString();
    parts.append(header.isEmpty() ? cells.at(i) : header + QLatin1Char(' ') + cells.at(i));
  }
  Spoken spoken;
  spoken.name = SpokenText::join(parts);
  return spoken;
}

// The rows are direct children here, so the rectangle is in this widget's coordinates, the same
// ones recordAt() takes; a bad index gives an empty rectangle.
QRect TrafficDays::recordRect(qsizetype index) const {
  return index >= 0 && index < rows_.size() ? rows_.at(index)->geometry() : QRect();
}

qsizetype TrafficDays::recordAt(const QPoint& point) const {
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    if (rows_.at(i)->geometry().contains(point)) return i;
  }
  return -1;
}

QWidget* TrafficDays::recordWidget(qsizetype index) const {
  return index >= 0 && index < rows_.size() ? rows_.at(index) : nullptr;
}
