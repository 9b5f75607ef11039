/*
 * Checks that a flag picture is found by its code in either case, and that any other input in the
 * table gives no value at all.
 */
#include "base/Flags.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

TEST(Flags, LoadsPicturesByTwoLetterCodeInEitherCase) {
#ifndef YARVO_HAVE_FLAGS
  GTEST_SKIP() << "built without the flag pictures";
#endif
  const auto upper = Flags::image(u("HK"));
  const auto lower = Flags::image(u("hk"));
  ASSERT_TRUE(upper.has_value());
  ASSERT_TRUE(lower.has_value());
  EXPECT_FALSE(upper->isNull());
  EXPECT_EQ(upper->size(), lower->size());
}

TEST(Flags, RefusesBadCodesAndMissingPictures) {
  // Length alone does not decide: "..", "/a" and "香港" have two characters too, and "zz" is well
  // formed but has no picture.
  for (const char* code : {"", "h", "hkg", "h1", "..", "/a", "香港", "zz"}) {
    EXPECT_FALSE(Flags::image(u(code)).has_value()) << code;
  }
  EXPECT_FALSE(Flags::image(std::nullopt).has_value());
}

}  // namespace
