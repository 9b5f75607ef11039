#pragma once

#include "core/WalletModels.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The figures of the daily traffic table.
namespace TrafficTable {

// The table shows at most this many days, in the core's order.
constexpr int kShownDays = 31;

// The four cells of a day: the date with "/" for "-", then upload, download
// and their sum in GiB with two decimals (no unit).
QStringList cells(const DayTraffic& day);

// GiB with two decimals, independent of the C locale.
QString gib(qint64 bytes);

// "yyyy-MM" of the day on the Gregorian calendar with ASCII digits, whatever
// the user's locale: the core writes its dates that way, and a month written
// in another calendar or digit set would match none of them.
QString monthPrefix(const QDate& day);

// Upload plus download of every day (not only the shown ones) whose date
// begins with the month of `today`.
qint64 monthTotal(const QList<DayTraffic>& days, const QDate& today);

}  // namespace TrafficTable
