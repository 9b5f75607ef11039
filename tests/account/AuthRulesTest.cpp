/*
 * Checks the text rules behind the sign-in and registration forms as plain functions, without a
 * model or a screen. Tables pair an input with the expected result, and their order goes from
 * single addresses and passwords to suffix lists. The last two tests combine a typed name with the
 * chosen suffix and check which problem is reported first.
 */
#include "account/AuthRules.h"

#include <gtest/gtest.h>

#include <QString>

using namespace AuthRules;

namespace {

// Reads the bytes as UTF-8, so the escaped sequences in the tables become real characters.
QString u(const char* text) {
  return QString::fromUtf8(text);
}

GuestConfig withSuffixes(QStringList entries) {
  GuestConfig guest;
  guest.email_suffixes = QList<QString>(entries.begin(), entries.end());
  return guest;
}

}  // namespace

// The part after "@" needs a character, a dot and another character. In "a@..c" the first dot is
// that character and the second is the separator, so it passes; "a@b." has nothing after its dot
// and fails. One final line break is tolerated, but with two the first would have to belong to the
// address, where white space is refused.
TEST(AuthRules, AddressRuleTestsTheWholeText) {
  struct Case {
    const char* address;
    bool valid;
  } cases[] = {
      {"a@b.c", true},
      {"Name.Last@Example.COM", true},
      {"", false},
      {"a@b", false},      // no dot after the "@"
      {"a@b@c.d", false},  // a second "@"
      {"a b@c.d", false},  // a space inside
      {"a@b.c d", false},
      {"@b.c", false},
      {"a@..c", true},  // the first dot counts as a domain character: the rule as written
      {"a@b.", false},
      {"\xE7\x94\xA8\xE6\x88\xB7@\xE4\xBE\x8B\xE5\xAD\x90.\xE4\xB8\xAD\xE5\x9B\xBD", true},
      {"a@b.c\n", true},  // "$" also matches before a final line break
      {"a@b.c\n\n", false},
      {"a\xE3\x80\x80@b.c", false},  // ideographic space is white space
  };
  for (const Case& c : cases) EXPECT_EQ(isValidEmail(u(c.address)), c.valid) << c.address;
}

// The family is three emoji and two joiners, eight UTF-16 units, yet counts as one. The skin tone
// joins the thumb before it, so with "abc" the count is 4.
TEST(AuthRules, PasswordLengthCountsUserPerceivedCharacters) {
  struct Case {
    const char* text;
    qsizetype count;
  } cases[] = {
      {"", 0},
      {"1234567", 7},
      {"12345678", 8},
      {"        ", 8},
      {"\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86\xE7\xA0\x81\xE5\xAF\x86"
       "\xE7\xA0\x81",
       8},  // eight Chinese characters
      {"e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       3},  // letters with combining marks
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
       "abc",
       4},  // thumbs up with skin tone
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},  // family
  };
  for (const Case& c : cases) EXPECT_EQ(graphemeCount(u(c.text)), c.count) << c.text;
  // The limit is eight: seven characters are too short and eight are enough. Seven emoji take 14
  // UTF-16 units, so a test of the string's size would wrongly accept them.
  EXPECT_TRUE(tooShort(u("1234567")));
  EXPECT_FALSE(tooShort(u("12345678")));
  // Seven emoji of two UTF-16 units each are still seven characters.
  EXPECT_TRUE(
      tooShort(u("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                 "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80")));
}

// White space goes first, then the "@" signs at both ends, and one is put in front: "  @@163.com@
// " becomes "@163.com". Case is kept, and an empty entry is not dropped but comes out as "@".
TEST(AuthRules, SuffixesComeOutWithOneLeadingAt) {
  EXPECT_TRUE(suffixes(std::nullopt).isEmpty());
  EXPECT_TRUE(suffixes(GuestConfig{}).isEmpty());
  const QStringList got = suffixes(
      withSuffixes({u("qq.com"), u("@gmail.com"), u("  @@163.com@ "), u(""), u("\tOutlook.COM")}));
  EXPECT_EQ(got,
            (QStringList{u("@qq.com"), u("@gmail.com"), u("@163.com"), u("@"), u("@Outlook.COM")}));
}

TEST(AuthRules, ComposedAddressAndSuffixChoice) {
  const QStringList list{u("@qq.com"), u("@Gmail.com")};
  struct Case {
    const char* name;
    const char* chosen;
    const char* address;
    const char* select;  // "" when the choice stays
  } cases[] = {
      {"alice", "@qq.com", "alice@qq.com", ""},
      {"  Alice  ", "@Gmail.com", "Alice@Gmail.com", ""},
      {"Alice@GMAIL.COM", "@qq.com", "Alice@gmail.com", "@Gmail.com"},
      {"Alice@ qq.com", "@Gmail.com", "Alice@qq.com", "@qq.com"},
      {"alice@", "@Gmail.com", "alice@Gmail.com", ""},
      {"alice@other.org", "@qq.com", "alice@qq.com", ""},
      {"alice@@qq.com@", "@Gmail.com", "alice@qq.com", "@qq.com"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(regAddress(list, u(c.name), u(c.chosen)), u(c.address)) << c.name;
    const std::optional<QString> select = suffixFor(list, u(c.name));
    // An absent choice and an empty one look alike here; the last check of this test tells them
    // apart.
    EXPECT_EQ(select.value_or(QString()), u(c.select)) << c.name;
  }
  // Without a suffix list the trimmed name is the address, its case kept.
  EXPECT_EQ(regAddress({}, u("  Bob@Example.COM "), u("@qq.com")), u("Bob@Example.COM"));
  EXPECT_FALSE(suffixFor({}, u("bob@qq.com")));
}

TEST(AuthRules, RegistrationAddressProblemsInOrder) {
  const QStringList list{u("@qq.com"), u("@gmail.com")};
  struct Case {
    bool withList;
    const char* name;
    const char* problem;  // "" for none
  } cases[] = {
      {true, "", "请输入邮箱前缀"},
      {true, "   ", "请输入邮箱前缀"},
      {true, "@qq.com", "请输入邮箱前缀"},
      {true, "bob@other.org", "不支持该邮箱后缀，请在右侧选择邮箱后缀，无需手动填写"},
      {true, "bob", ""},
      {true, "bob@", ""},
      {true, "bob@QQ.com", ""},
      {true, "b ob", "请输入正确的邮箱地址"},
      {false, "", "请输入邮箱地址"},
      {false, " \t", "请输入邮箱地址"},
      {false, "bob", "请输入正确的邮箱地址"},
      {false, "Bob@Example.com", ""},
  };
  for (const Case& c : cases) {
    // The suffix is passed without a list too, where it must not be appended: "bob" alone stays an
    // invalid address.
    const auto problem =
        regEmailProblem(c.withList ? list : QStringList{}, u(c.name), u("@qq.com"));
    EXPECT_EQ(problem ? u(*problem) : QString(), u(c.problem)) << c.name;
  }
}
