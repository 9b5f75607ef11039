/*
 * Pins down how parsed fragments are shared: the key joins the inputs that shape a parse, equal
 * keys give back the same root, and a new key adds an entry. The cache is one static store, so the
 * tests that compare counts clear it first.
 */
#include "richtext/HTMLDocCache.h"

#include <gtest/gtest.h>

namespace {

TEST(DocCache, KeyJoinsNumbersWithFractionsWebsiteAndText) {
  EXPECT_EQ(HTMLDocCache::key(14, 1.6, 8, std::nullopt, "<p>x</p>"), "14.0|1.6|8.0||<p>x</p>");
  EXPECT_EQ(HTMLDocCache::key(13.5, 0, 0, QString("https://a.b"), "x"),
            "13.5|0.0|0.0|https://a.b|x");
}

TEST(DocCache, ParsesEachDistinctKeyOnce) {
  HTMLDocCache::clear();
  const auto a = HTMLDocCache::root("<p>x</p>", 14, 0, 8, std::nullopt);
  const auto b = HTMLDocCache::root("<p>x</p>", 14, 0, 8, std::nullopt);
  const auto c = HTMLDocCache::root("<p>x</p>", 13, 0, 8, std::nullopt);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(HTMLDocCache::count(), 2);
}

TEST(DocCache, KnowingTheWebsiteParsesAgainWithItAsBase) {
  HTMLDocCache::clear();
  const auto before = HTMLDocCache::root("<a href=\"/x\">l</a>", 14, 0, 0, std::nullopt);
  const auto after =
      HTMLDocCache::root("<a href=\"/x\">l</a>", 14, 0, 0, QString("https://ex.com"));
  EXPECT_FALSE(before->children.front()->runs.first().style.href);
  EXPECT_EQ(after->children.front()->runs.first().style.href, "https://ex.com/x");
}

TEST(DocCache, IsEmptiedWholeWhenItHoldsMoreThanTheLimit) {
  HTMLDocCache::clear();
  for (int i = 0; i < 200; ++i) HTMLDocCache::root(QString::number(i), 14, 0, 0, std::nullopt);
  EXPECT_EQ(HTMLDocCache::count(), 200);
  HTMLDocCache::root("one more", 14, 0, 0, std::nullopt);
  EXPECT_EQ(HTMLDocCache::count(), 201);
  // A key already held is answered without emptying, even at 201 entries; only a new key can
  // trigger it.
  const auto kept = HTMLDocCache::root("0", 14, 0, 0, std::nullopt);
  EXPECT_EQ(HTMLDocCache::count(), 201);
  // The size is judged before the new root goes in: 200 entries still grow to 201, but at 201 the
  // store is emptied first and only the new root is left.
  HTMLDocCache::root("the last", 14, 0, 0, std::nullopt);
  EXPECT_EQ(HTMLDocCache::count(), 1);
  EXPECT_TRUE(kept);
}

TEST(DocCache, EmptyFragmentGivesARootWithoutChildren) {
  EXPECT_TRUE(HTMLDocCache::root("", 14, 0, 0, std::nullopt)->children.empty());
}

}  // namespace
