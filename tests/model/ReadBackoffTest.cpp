// When a list refused for its size is read again.
#include "model/ReadBackoff.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadBackoff, WaitsAMinuteThenTwiceAsLongUpToTenMinutesUntilAListFits) {
  ReadBackoff backoff;
  EXPECT_TRUE(backoff.due(0)) << "nothing refused yet";
  qint64 now = 0;
  const qint64 waits[] = {60'000, 120'000, 240'000, 480'000, 600'000, 600'000};
  for (const qint64 wait : waits) {
    backoff.refused(now);
    EXPECT_EQ(backoff.waitMs(), wait);
    EXPECT_FALSE(backoff.due(now + wait - 1));
    EXPECT_TRUE(backoff.due(now + wait));
    now += wait;
  }
  backoff.fitted();
  EXPECT_FALSE(backoff.waiting());
  EXPECT_TRUE(backoff.due(now));
  backoff.refused(now);
  EXPECT_EQ(backoff.waitMs(), 60'000) << "a list that fitted starts over";
}

TEST(ReadBackoff, AReadSoonerThanTheWaitStartsItAgainWithoutLengtheningIt) {
  ReadBackoff backoff;
  backoff.refused(0);
  backoff.refused(60'000);
  ASSERT_EQ(backoff.waitMs(), 120'000);
  EXPECT_FALSE(backoff.due(61'000));
  backoff.wake();
  EXPECT_TRUE(backoff.due(61'000));
  backoff.refused(61'000);
  EXPECT_EQ(backoff.waitMs(), 120'000);
  EXPECT_FALSE(backoff.due(62'000)) << "woken once";
  EXPECT_TRUE(backoff.due(181'000));
  // Someone waiting for an outcome has it read sooner, never later, and
  // those reads do not lengthen the wait either.
  EXPECT_TRUE(backoff.due(66'000, 5'000));
  EXPECT_FALSE(backoff.due(65'000, 5'000));
  backoff.refused(66'000);
  EXPECT_EQ(backoff.waitMs(), 120'000);
  EXPECT_TRUE(backoff.due(186'000));
}

}  // namespace
