#include "base/L.h"

#include <gtest/gtest.h>

TEST(L, EmptyTextStaysEmpty) { EXPECT_EQ(L::translate(QString()), QString()); }
