/*
 * Checks the ways a fragment becomes text: plain gives one unstyled line, inlineText gives styled
 * pieces without active links, and the two attributed functions give the pieces of block text,
 * where links are active. The tests read the pieces in order and compare their text, weight,
 * colours and anchors. Styles are either parsed from a fragment or filled in by hand to reach one
 * rule at a time.
 */
#include "base/Theme.h"
#include "richtext/HTML.h"
#include "richtext/HTMLFormat.h"
#include "richtext/HTMLLayout.h"

#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

struct PlainCase {
  const char* in;
  const char* out;
};

void PrintTo(const PlainCase& c, std::ostream* os) {
  *os << '"' << c.in << '"';
}

class Plain : public ::testing::TestWithParam<PlainCase> {};

TEST_P(Plain, StripsTheFragmentToOneLine) {
  EXPECT_EQ(HTML::plain(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// References are decoded only when the text has a tag: x &amp; y stays as written, but inside a
// paragraph it becomes x & y. A removed tag leaves a blank, and runs of blanks shrink to one. In
// the case that starts with 1, everything from the first < to the next > goes as one tag, the 2
// included, which leaves "1 and 3 > 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, Plain,
    ::testing::Values(PlainCase{"", ""}, PlainCase{"<p>a<b>b</b></p>", "a b"},
                      PlainCase{"<style>p{color:red}</style>word", "word"},
                      PlainCase{"<TITLE>t</title >x<head>h</HEAD>", "x"},
                      PlainCase{"<scripts>x</scripts>", "x"},
                      PlainCase{"<script>\nalert(1)\n</script>ok", "alert(1) ok"},
                      PlainCase{"a\n\n b", "a b"}, PlainCase{"\t x &amp; y \n", "x &amp; y"},
                      PlainCase{"<p>x &amp; y</p>", "x & y"}, PlainCase{"<p>x</p>&nbsp;", "x"},
                      PlainCase{"1 < 2 <b>and</b> 3 > 2", "1 and 3 > 2"},
                      PlainCase{"<b>a</b><", "a <"}));

TEST(Plain, AbsentGivesEmpty) {
  EXPECT_EQ(HTML::plain(std::nullopt), "");
}

TEST(Inline, AbsentOrEmptyGivesNothing) {
  EXPECT_TRUE(HTML::inlineText(std::nullopt, 13, QFont::Normal, Qt::black).isEmpty());
  EXPECT_TRUE(HTML::inlineText(QString(), 13, QFont::Normal, Qt::black).isEmpty());
}

TEST(Inline, TextWithoutTagsIsShownExactlyAsWritten) {
  const auto t = HTML::inlineText(QStringLiteral(" a &amp; b "), 13, QFont::Medium, Qt::red);
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t[0].text, " a &amp; b ");
  EXPECT_EQ(t[0].format.fontWeight(), QFont::Medium);
  EXPECT_EQ(t[0].format.foreground().color(), QColor(Qt::red));
}

TEST(Inline, BoldRunsAreSemiboldAndTheTrailingSpaceGoes) {
  const auto t = HTML::inlineText(QStringLiteral("<b>x</b> y"), 13, QFont::Normal, Qt::black);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].text, "x");
  // Bold is DemiBold in inline text, while the block paragraph in the last test of this group
  // expects Bold.
  EXPECT_EQ(t[0].format.fontWeight(), QFont::DemiBold);
  EXPECT_EQ(t[1].text, " y");
  EXPECT_EQ(t[1].format.fontWeight(), QFont::Normal);
}

TEST(Inline, LinksAreNotActive) {
  const auto t = HTML::inlineText(QStringLiteral("<a href=\"https://x.y\">l</a>"), 13,
                                  QFont::Normal, Qt::darkGreen);
  ASSERT_EQ(t.size(), 1);
  EXPECT_FALSE(t[0].format.isAnchor());
  EXPECT_FALSE(t[0].format.fontUnderline());
  // The text keeps the caller's colour, so a link that cannot be followed does not look like one
  // either.
  EXPECT_EQ(t[0].format.foreground().color(), QColor(Qt::darkGreen));
}

// Puts the address into the style directly, past the resolving that parsed links go through. That
// is how the malformed address below reaches attributed at all.
HTMLStyle linkStyle(const char* href) {
  HTMLStyle st;
  st.size = 14;
  st.href = QString::fromUtf8(href);
  return st;
}

TEST(Attributed, BlockLinksTakeTheLinkColourAndUnderline) {
  const auto t =
      HTMLFormat::attributed("go", linkStyle("https://x.y"), 14, QFont::Normal, Qt::black, true);
  ASSERT_EQ(t.size(), 1);
  EXPECT_TRUE(t[0].format.isAnchor());
  EXPECT_EQ(t[0].format.anchorHref(), "https://x.y");
  EXPECT_EQ(t[0].format.foreground().color(), Theme::link());
  EXPECT_TRUE(t[0].format.fontUnderline());

  // Shows which setting wins: the link colour beats muted and stays when the underline is turned
  // off, and a colour of the style's own beats the link colour.
  HTMLStyle plainLink = linkStyle("https://x.y");
  plainLink.noUnderline = true;
  plainLink.muted = true;
  const auto n = HTMLFormat::attributed("go", plainLink, 14, QFont::Normal, Qt::black, true);
  EXPECT_FALSE(n[0].format.fontUnderline());
  EXPECT_EQ(n[0].format.foreground().color(), Theme::link());

  HTMLStyle coloured = linkStyle("https://x.y");
  coloured.color = QColor(Qt::red);
  EXPECT_EQ(HTMLFormat::attributed("go", coloured, 14, QFont::Normal, Qt::black, true)[0]
                .format.foreground()
                .color(),
            QColor(Qt::red));
}

TEST(Attributed, AnInvalidAddressGivesNoLink) {
  // A bracket opens an IPv6 address in a URL, and this one is never closed, so the address does
  // not parse. The colour and the underline go together with the anchor, and the text looks like
  // any other.
  const auto t =
      HTMLFormat::attributed("go", linkStyle("http://[bad"), 14, QFont::Normal, Qt::black, true);
  EXPECT_FALSE(t[0].format.isAnchor());
  EXPECT_FALSE(t[0].format.fontUnderline());
  EXPECT_EQ(t[0].format.foreground().color(), QColor(Qt::black));
}

TEST(Attributed, MutedTextUsesTheSecondaryColour) {
  HTMLStyle st;
  st.muted = true;
  EXPECT_EQ(HTMLFormat::attributed("q", st, 14, QFont::Normal, Qt::black, true)[0]
                .format.foreground()
                .color(),
            Theme::secondary());
}

TEST(Attributed, HeavyCheckMarksArePiecesOfTheirOwnInPurple) {
  HTMLStyle st;
  // The text is cut around the mark: at the start it gives two pieces, in the middle three.
  const auto two = HTMLFormat::attributed(QString::fromUtf16(u"\u2714 done"), st, 14, QFont::Normal,
                                          Qt::black, true);
  ASSERT_EQ(two.size(), 2);
  EXPECT_EQ(two[0].text, QString::fromUtf16(u"\u2714"));
  EXPECT_EQ(two[0].format.foreground().color(), QColor(0x7B, 0x5E, 0xC6));
  EXPECT_EQ(two[1].text, " done");
  EXPECT_EQ(two[1].format.foreground().color(), QColor(Qt::black));

  // U+FE0F selects the emoji form of the character before it, so it has to stay in the same piece
  // as its mark.
  const auto three = HTMLFormat::attributed(QString::fromUtf16(u"a\u2714\uFE0Fb"), st, 14,
                                            QFont::Normal, Qt::black, true);
  ASSERT_EQ(three.size(), 3);
  EXPECT_EQ(three[1].text, QString::fromUtf16(u"\u2714\uFE0F"));

  const auto linked = HTMLFormat::attributed(
      QString::fromUtf16(u"\u2714"), linkStyle("https://x.y"), 14, QFont::Normal, Qt::black, true);
  EXPECT_TRUE(linked[0].format.isAnchor());
  // The purple of the mark also beats the link colour, while the anchor stays.
  EXPECT_EQ(linked[0].format.foreground().color(), QColor(0x7B, 0x5E, 0xC6));
}

TEST(Attributed, ParagraphsShowChipsInlineAndLineBreaksAsLineFeeds) {
  // The root owns the paragraph read below and keeps it alive after the temporary Parsed is gone.
  auto root =
      parse("<p>a<br><a href=\"https://x.y\"><b style=\"background:red\">c</b></a> d</p>").root;
  const auto t = HTMLLayout::attributed(*root->children.front(), Qt::black);
  // The pieces are a, the line feed, the chip and the text after it. The chip gets a blank on each
  // side, so c becomes " c ", and it keeps the address of the link around it.
  ASSERT_EQ(t.size(), 4);
  EXPECT_EQ(t[1].text, "\n");
  EXPECT_EQ(t[2].text, " c ");
  EXPECT_EQ(t[2].format.background().color(), QColor(Qt::red));
  EXPECT_EQ(t[2].format.fontWeight(), QFont::Bold);
  EXPECT_EQ(t[2].format.anchorHref(), "https://x.y");
  EXPECT_FALSE(HTMLLayout::isChipRow(*root->children.front()));

  auto chips = parse(
                   "<p><span style=\"background:red\">a</span> <span "
                   "style=\"background:blue\">b</span><br></p>")
                   .root;
  // A blank between chips and a line break after them do not spoil a row; text outside the chips,
  // as in the paragraph above, does.
  EXPECT_TRUE(HTMLLayout::isChipRow(*chips->children.front()));
}

}  // namespace
