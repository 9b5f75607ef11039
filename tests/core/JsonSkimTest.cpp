// Picking a JSON object's plain members out of its text as it comes.
#include "core/JsonSkim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Cuts a text into pieces of a given size, feeds them in order to one skimmer and asks for the
// kept members only after the last piece. The piece size must be above zero, or the loop never
// moves on. The table runs each text by single bytes, by sevens and whole, so an escape or a
// number split between two feeds must give the same result, and an empty optional stands for text
// that was no whole object. The last test feeds far more than may be kept.
std::optional<QByteArray> skimmed(const QByteArray& text, qsizetype piece) {
  JsonSkim skim;
  for (qsizetype at = 0; at < text.size(); at += piece) {
    skim.feed(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
  }
  return skim.members();
}

TEST(JsonSkim, KeepsThePlainMembersAndStepsOverListsAndRecords) {
  // With its quotes the key is two bytes longer than kMaxMemberBytes, so its member is dropped and
  // the next one still kept.
  const QByteArray longKey = '"' + QByteArray(JsonSkim::kMaxMemberBytes, 'k') + '"';
  const struct {
    const char* name;
    QByteArray text;
    std::optional<QByteArray> members;
  } cases[] = {
      {"a node list",
       R"({"mode":"global","nodes":[{"tag":"a \"]}[{\\","n":[1,{}]}],)"
       R"("selected":"b\"c","testing":true,"n":-1.5e3,"z":null,"latency":{"a":12}})",
       R"({"mode":"global","selected":"b\"c","testing":true,"n":-1.5e3,"z":null})"},
      {"blanks everywhere", " \n{ \"a\" :\t1 ,\r\n\"b\" : [ ] }", R"({"a":1})"},
      {"an empty object", "{}", "{}"},
      {"what follows the object", R"({"a":true} [garbage)", R"({"a":true})"},
      {"a record value", R"({"o":{"k":"}"},"a":false})", R"({"a":false})"},
      {"a key too long to keep", '{' + longKey + R"(:1,"a":2})", R"({"a":2})"},
      {"a list, not an object", "[1,2]", std::nullopt},
      {"cut off inside the list", R"({"a":1,"nodes":[{"tag":"x"})", std::nullopt},
      {"cut off inside a number", R"({"a":12)", std::nullopt},
      {"no colon", R"({"a" 1})", std::nullopt},
      {"a value that is no value", R"({"a":,"b":1})", std::nullopt},
      {"two values", R"({"a":1 2})", std::nullopt},
  };
  for (const auto& c : cases) {
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.text.size()}) {
      EXPECT_EQ(skimmed(c.text, piece), c.members) << c.name << ", in pieces of " << piece;
    }
  }
}

TEST(JsonSkim, KeepsNoMoreThanItsBoundWhateverTheMembers) {
  QByteArray text = "{";
  const QByteArray value = '"' + QByteArray(1000, 'v') + '"';
  for (int i = 0; i < 1000; ++i) text += "\"k" + QByteArray::number(i) + "\":" + value + ',';
  text += R"("last":1})";
  const std::optional<QByteArray> members = skimmed(text, 4096);
  ASSERT_TRUE(members.has_value()) << "the object is whole";
  // The two bytes beyond the bound are as many as the outer braces take.
  EXPECT_LE(members->size(), JsonSkim::kMaxKeptBytes + 2);
  EXPECT_TRUE(members->startsWith(R"({"k0":")"));
}

}  // namespace
