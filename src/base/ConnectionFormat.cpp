/*
 * Turns a connection's start time into the elapsed time shown in the list, and passes byte counts
 * on to Format. The one-argument overload reads the clock and hands over to the other, whose
 * result depends on its arguments alone.
 */
#include "base/ConnectionFormat.h"

#include "base/Format.h"

#include <QDateTime>

#include <cmath>

namespace ConnectionFormat {

QString duration(const std::optional<qint64>& startMilliseconds) {
  return duration(startMilliseconds,
                  static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QString duration(const std::optional<qint64>& startMilliseconds, double nowSeconds) {
  if (!startMilliseconds || *startMilliseconds < 1) return QString();
  const double elapsed = std::trunc(nowSeconds - static_cast<double>(*startMilliseconds) / 1000.0);
  // Clamped so that a start far in the future or past stays a small, sane text.
  const qint64 seconds = elapsed > 0 ? static_cast<qint64>(std::fmin(elapsed, 9.0e15)) : 0;
  // 3725 seconds split into 1, 2 and 5 and read 1:02:05; 65 seconds read 01:05.
  const qint64 hours = seconds / 3600;
  const qint64 minutes = seconds % 3600 / 60;
  const qint64 rest = seconds % 60;
  auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  if (seconds >= 3600) {
    return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
  }
  return two(minutes) + QLatin1Char(':') + two(rest);
}

QString bytes(qint64 bytes) {
  return Format::bytes(bytes);
}

}  // namespace ConnectionFormat
