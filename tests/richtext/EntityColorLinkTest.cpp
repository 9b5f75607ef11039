/*
 * Tables of input and expected output for three helpers of HTML: decoding character references,
 * reading CSS colours and resolving link addresses. Each table feeds one parameterised test, and
 * the PrintTo overloads name a failing case by its input. Colours and addresses are compared as
 * optionals, so a rejected input is told apart from black or from an empty address.
 */
#include "richtext/HTML.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
  const char* in;
  const char16_t* out;
};

// GoogleTest finds this overload through the argument's namespace; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << '"' << c.in << '"';
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, ReplacesCompleteReferencesOnce) {
  EXPECT_EQ(HTML::decode(QString::fromUtf8(GetParam().in)), QString::fromUtf16(GetParam().out));
}

// Decoding is a single pass: &amp;lt; gives &lt; and is not decoded again. Numbers that are no
// character stay as written, such as the surrogate D800 and 1114112, which is one past the last
// code point, 10FFFF in hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    ::testing::Values(
        DecodeCase{"a&amp;b", u"a&b"}, DecodeCase{"&amp;lt;", u"&lt;"}, DecodeCase{"&AMP;", u"&"},
        DecodeCase{"&Amp;", u"&"}, DecodeCase{"&#65;", u"A"}, DecodeCase{"&#x41;", u"A"},
        DecodeCase{"&#X41;", u"A"}, DecodeCase{"&#x1F600;", u"\U0001F600"},
        DecodeCase{"&#xD800;", u"&#xD800;"}, DecodeCase{"&#;", u"&#;"}, DecodeCase{"&#x;", u"&#x;"},
        DecodeCase{"&#1114112;", u"&#1114112;"}, DecodeCase{"&#99999999999;", u"&#99999999999;"},
        DecodeCase{"&nbsp;", u"\u00A0"}, DecodeCase{"&emsp;&ensp;&thinsp;", u"   "},
        DecodeCase{"&foo;", u"&foo;"}, DecodeCase{"&hellip;&rarr;&check;", u"\u2026\u2192\u2713"},
        DecodeCase{"&abcdefghijk;", u"&abcdefghijk;"}, DecodeCase{"a & b", u"a & b"},
        DecodeCase{"&&amp;", u"&&"}, DecodeCase{"&amp", u"&amp"}, DecodeCase{"", u""},
        DecodeCase{"&lt;b&gt;", u"<b>"}, DecodeCase{"&# 65;", u"&# 65;"}));

struct ColorCase {
  const char* in;
  std::optional<QColor> out;
};

void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << '"' << c.in << '"';
}

class Colours : public ::testing::TestWithParam<ColorCase> {};

TEST_P(Colours, ReadTheCssForms) {
  const auto c = HTML::color(QString::fromUtf8(GetParam().in));
  ASSERT_EQ(c.has_value(), GetParam().out.has_value()) << GetParam().in;
  // Two absent colours are a pass as well, so the values are read only when there are some. rgba()
  // compares the four 8-bit channels, whereas QColor's own equality also looks at how the colour
  // was specified.
  if (c) {
    EXPECT_EQ(c->rgba(), GetParam().out->rgba()) << GetParam().in;
  }
}

// A channel above 255 is clamped, but a minus sign rejects the whole colour. Alpha 0.5 becomes
// 128, as 0.5 * 255 = 127.5 is rounded up; alpha 7 and the malformed 1.2.3 leave the colour
// opaque. Eight hex digits start with the alpha: #80ff0000 is red at alpha 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, Colours,
    ::testing::Values(
        ColorCase{"rgb(-1,0,0)", std::nullopt}, ColorCase{"rgb(300,0,0)", QColor(255, 0, 0)},
        ColorCase{"rgba(0,0,0,0.5)", QColor(0, 0, 0, 128)},
        ColorCase{"rgb(0,0,0,0.5)", QColor(0, 0, 0, 128)},
        ColorCase{"rgba(1,2,3)", QColor(1, 2, 3)}, ColorCase{"RGB( 1 , 2 , 3 )", QColor(1, 2, 3)},
        ColorCase{"rgba(0,0,0,1.2.3)", QColor(0, 0, 0)},
        ColorCase{"rgba(0,0,0,7)", QColor(0, 0, 0)},
        ColorCase{"rgb(99999999999999999999,0,0)", QColor(0, 0, 0)},
        ColorCase{"#fff", QColor(255, 255, 255)}, ColorCase{"#FFFFFF", QColor(255, 255, 255)},
        ColorCase{"#ffffff", QColor(255, 255, 255)}, ColorCase{"#80ff0000", QColor(255, 0, 0, 128)},
        ColorCase{"#ff000080", QColor(0, 0, 128)}, ColorCase{"#ffff", std::nullopt},
        ColorCase{"#fffff", std::nullopt}, ColorCase{"#ggg", std::nullopt},
        ColorCase{"#", std::nullopt}, ColorCase{" red ", QColor(255, 0, 0)},
        ColorCase{"DarkViolet", QColor(0x94, 0x00, 0xD3)},
        ColorCase{"transparent", QColor(0, 0, 0, 0)}, ColorCase{"rebeccapurple", std::nullopt},
        ColorCase{"", std::nullopt}, ColorCase{"   ", std::nullopt}));

TEST(Colours, AbsentTextGivesNone) {
  EXPECT_FALSE(HTML::color(std::nullopt));
}

struct LinkCase {
  const char* link;
  const char* base;  // nullptr: absent
  const char* out;   // nullptr: absent
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << '"' << c.link << "\" against " << (c.base ? c.base : "no base");
}

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, ResolveAgainstTheProvidersWebsiteOrDrop) {
  const LinkCase& c = GetParam();
  // A null base has to become an absent optional here, since fromUtf8 on a null pointer gives a
  // null string, which resolve would receive as a website.
  const auto base = c.base ? std::optional<QString>(QString::fromUtf8(c.base)) : std::nullopt;
  const auto got = HTML::resolve(QString::fromUtf8(c.link), base);
  if (c.out)
    EXPECT_EQ(got, QString::fromUtf8(c.out)) << c.link;
  else
    EXPECT_EQ(got, std::nullopt) << c.link;
}

// The path of the website counts as a directory even without a slash at its end: a.html against
// /help gives /help/a.html, and ../up against /a/b gives /a/up. Relative links need an http or
// https website, absolute ones need none. Blanks around a link are trimmed, a blank inside drops
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Links,
    ::testing::Values(
        LinkCase{"//cdn.example.com/a", "https://ex.com/help", "https://cdn.example.com/a"},
        LinkCase{"mailto:a@b.c", "https://ex.com/help", nullptr},
        LinkCase{"javascript:alert(1)", "https://ex.com/help", nullptr},
        LinkCase{"JavaScript:alert(1)", nullptr, nullptr},
        LinkCase{"tel:123", "https://ex.com", nullptr},
        LinkCase{"a.html", "https://ex.com/help", "https://ex.com/help/a.html"},
        LinkCase{"a.html", "https://ex.com/help/", "https://ex.com/help/a.html"},
        LinkCase{"/x", "https://ex.com/help", "https://ex.com/x"},
        LinkCase{"?q=1", "https://ex.com/help", "https://ex.com/help/?q=1"},
        LinkCase{"#top", "http://ex.com", "http://ex.com/#top"},
        LinkCase{"../up", "https://ex.com/a/b", "https://ex.com/a/up"},
        LinkCase{"a.html", nullptr, nullptr}, LinkCase{"a.html", "ftp://ex.com", nullptr},
        LinkCase{"a.html", "ex.com", nullptr},
        LinkCase{"HTTP://X.com/A", nullptr, "HTTP://X.com/A"},
        LinkCase{"  https://a.b/c  ", nullptr, "https://a.b/c"},
        LinkCase{"a b.html", "https://ex.com", nullptr}, LinkCase{"", "https://ex.com", nullptr},
        LinkCase{"   ", "https://ex.com", nullptr}));

TEST(Links, AbsentLinkGivesNone) {
  EXPECT_FALSE(HTML::resolve(std::nullopt, QString("https://x")));
}

}  // namespace
