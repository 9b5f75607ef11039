/*
 * Turns byte counts into the texts of the traffic table and adds up a month. Single cells are
 * worked out in floating point and rounded only when written; the month's total stays in whole
 * bytes.
 */
#include "wallet/TrafficTable.h"

#include "base/Format.h"

#include <limits>

namespace TrafficTable {

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// 1610612736 bytes give "1.50".
QString gibOf(double bytes) {
  return Format::fixed(bytes / kGiB, 2);
}

// The core's counters are trusted to be sane, but a broken answer must not
// overflow: sums stop at the largest count.
qint64 saturatingSum(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Overflow needs two operands of the same sign, so the sign of b tells which limit was passed.
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace

QString gib(qint64 bytes) {
  return gibOf(static_cast<double>(bytes));
}

QStringList cells(const DayTraffic& day) {
  QString date = day.date;
  date.replace(QLatin1Char('-'), QLatin1Char('/'));
  // The sum is taken before rounding: 0.004 GiB up and 0.004 down read "0.00", "0.00" and "0.01".
  return {date, gib(day.up), gib(day.down),
          gibOf(static_cast<double>(day.up) + static_cast<double>(day.down))};
}

QString monthPrefix(const QDate& day) {
  return QStringLiteral("%1-%2")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'));
}

qint64 monthTotal(const QList<DayTraffic>& days, const QDate& today) {
  const QString prefix = monthPrefix(today);
  qint64 total = 0;
  for (const DayTraffic& day : days) {
    if (day.date.startsWith(prefix)) total = saturatingSum(total, saturatingSum(day.up, day.down));
  }
  return total;
}

}  // namespace TrafficTable
