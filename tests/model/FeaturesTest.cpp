#include "model/Features.h"

#include <gtest/gtest.h>
#include <QSet>

#include <functional>

namespace {

// The composition root's test trusts unfilled() to name every slot: a slot
// added to Features without its line there would go unchecked. Every member
// is a std::function, which has one size whatever its signature.
TEST(Features, AnEmptySetNamesEverySlotOnce) {
  const QStringList names = Features{}.unfilled();
  EXPECT_EQ(names.size() * sizeof(std::function<void()>), sizeof(Features));
  EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
}

}  // namespace
