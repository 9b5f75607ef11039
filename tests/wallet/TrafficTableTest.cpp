#include "wallet/TrafficTable.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace {

constexpr qint64 kGiB = 1024LL * 1024 * 1024;

QList<DayTraffic> log() {
  return {{QStringLiteral("2024-06-02"), 1 * kGiB, 2 * kGiB},
          {QStringLiteral("2024-06-01"), 0, kGiB / 2},
          {QStringLiteral("2024-05-31"), 4 * kGiB, 4 * kGiB},
          {QStringLiteral("2024-05-01"), kGiB, 0},
          {QStringLiteral("2023-06-15"), 9 * kGiB, 0}};
}

TEST(TrafficTable, MonthTotalCountsTheDaysOfTheCurrentMonthOnly) {
  struct Case {
    QDate today;
    qint64 total;
  } cases[] = {
      {QDate(2024, 6, 10), 3 * kGiB + kGiB / 2},  // across the boundary: June only
      {QDate(2024, 5, 31), 9 * kGiB},             // May, not last year's June
      {QDate(2024, 7, 1), 0},                     // nothing yet this month
      {QDate(2023, 6, 1), 9 * kGiB},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrafficTable::monthTotal(log(), c.today), c.total) << c.today.toString(Qt::ISODate).toStdString();
  }
}

// The month is matched on the Gregorian calendar with ASCII digits whatever
// the user's locale writes: the core's dates are written that way.
TEST(TrafficTable, MonthMatchesUnderALocaleWithOtherDigits) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
  const QString prefix = TrafficTable::monthPrefix(QDate(2024, 6, 10));
  const qint64 total = TrafficTable::monthTotal(log(), QDate(2024, 6, 10));
  QLocale::setDefault(before);
  EXPECT_EQ(prefix, QStringLiteral("2024-06"));
  EXPECT_EQ(total, 3 * kGiB + kGiB / 2);
}

TEST(TrafficTable, CellsWriteTheDateWithSlashesAndGibWithTwoDecimals) {
  EXPECT_EQ(TrafficTable::cells({QStringLiteral("2024-05-01"), 1610612736, 0}),
            (QStringList{"2024/05/01", "1.50", "0.00", "1.50"}));
  // Counters at the top of the range still add up without overflow.
  const qint64 huge = std::numeric_limits<qint64>::max();
  EXPECT_EQ(TrafficTable::monthTotal({{QStringLiteral("2024-06-01"), huge, huge}}, QDate(2024, 6, 1)), huge);
}

}  // namespace
