/*
 * Checks the texts for a connection's age and traffic. The age comes from a start in milliseconds
 * and a current time in seconds, both handed in, so the expected strings hold whenever the test
 * runs.
 */
#include "base/ConnectionFormat.h"
#include "base/Format.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

TEST(ConnectionFormat, DurationCountsWholeSecondsSinceTheStart) {
  // Both constants are the same instant in two units, and the fraction .75 is exact in a double.
  const double now = 1700000000.75;
  const qint64 nowMs = 1700000000750;
  const struct {
    qint64 agoSeconds;
    const char* expected;
  } cases[] = {{59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {90000, "25:00:00"},
               {0, "00:00"},  {-30, "00:00"},  {61, "01:01"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectionFormat::duration(nowMs - c.agoSeconds * 1000, now), u(c.expected))
        << c.agoSeconds;
  }
  // No start, zero and a negative start give no text, while a start in the future reads as 00:00.
  EXPECT_EQ(ConnectionFormat::duration(std::nullopt, now), QString());
  EXPECT_EQ(ConnectionFormat::duration(0, now), QString());
  EXPECT_EQ(ConnectionFormat::duration(-1, now), QString());
  EXPECT_EQ(ConnectionFormat::duration(nowMs - 59400, now), u("00:59"));  // 59.4 s
  EXPECT_FALSE(ConnectionFormat::duration(1, now).isEmpty());
}

TEST(ConnectionFormat, BytesAreTheSizeTextOfEveryOtherPage) {
  for (const qint64 bytes : {qint64(0), qint64(1023), qint64(1536), qint64(1) << 40, qint64(-5),
                             std::numeric_limits<qint64>::max()}) {
    EXPECT_EQ(ConnectionFormat::bytes(bytes), Format::bytes(bytes)) << bytes;
  }
}

}  // namespace
