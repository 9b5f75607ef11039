/*
 * Checks how a fragment is cut into tokens and read, at two levels. The table compares the outline
 * of the finished blocks with the expected one, so it covers the tokenizer together with the
 * renderer's later steps. The other tests call tokenize and attrValue directly and see each cut
 * and each value by itself.
 */
#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

class Tokenizing : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Tokenizing, GivesTheBlocksTheFragmentShows) {
  EXPECT_EQ(outline(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().outline));
}

// A style without its end tag hides the rest of the fragment, which is why only a is left of that
// case. Scripts nest: c stands between two end tags and is still hidden. A closing br breaks the
// line just as an opening one does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizing,
    ::testing::Values(
        OutlineCase{"", ""}, OutlineCase{"  \n\t ", ""},
        // Text without tags keeps its lines and shows "<" and "&" as written.
        OutlineCase{"line one\nline two", "line one\nline two"}, OutlineCase{"a\r\nb", "a\nb"},
        OutlineCase{"a < b & c", "a < b & c"}, OutlineCase{"a &amp; b", "a &amp; b"},
        // Tagged text keeps no raw line break.
        OutlineCase{"<p>a\nb</p>", "a b"}, OutlineCase{"word <foo> word", "word  word"},
        // A blank after "<" makes text, not a tag.
        OutlineCase{"a < b> c", "a < b> c"},
        OutlineCase{"<b>x</b><!-- multi\nline -->word", "xword"},
        OutlineCase{"<b>x</b><!-- open", "x<!-- open"},
        OutlineCase{"<script>a<script>b</script>c</script>d", "d"}, OutlineCase{"<style/>x", "x"},
        OutlineCase{"<p>a</p><style>x<p>y</p>", "a"}, OutlineCase{"<SCRIPT>x</SCRIPT>y", "y"},
        OutlineCase{"a<BR>b", "a\nb"}, OutlineCase{"a<br/>b", "a\nb"},
        OutlineCase{"a<br />b", "a\nb"}, OutlineCase{"a</br>b", "a\nb"},
        OutlineCase{"<p>&lt;b&gt;x&lt;/b&gt;</p>", "<b>x</b>"},
        OutlineCase{"<a href=\"x>y\" title='a>b'>t</a>", "t"},
        // An unterminated quote leaves no tag: its "<" is text.
        OutlineCase{"<b>x</b><a href=\"y>z", "x<a href=\"y>z"},
        OutlineCase{"<1>x</1>", "<1>x</1>"}));

TEST(Tokenizer, CutsTagsWithNameClosingMarkAndAttributeText) {
  QList<HTMLRenderer::Token> tokens;
  const QString html = QStringLiteral("a<Foo x=\"1>2\" y='>'>b</foo><!--c-->d<");
  HTMLRenderer::tokenize(html, [&](const HTMLRenderer::Token& t) { tokens.append(t); });
  ASSERT_EQ(tokens.size(), 7);
  EXPECT_EQ(tokens[0].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[1].kind, HTMLRenderer::Token::Kind::tag);
  EXPECT_EQ(tokens[1].name, "Foo");
  EXPECT_FALSE(tokens[1].closing);
  // A > inside single or double quotes does not end the tag. The attribute text keeps its leading
  // blank and its quotes.
  EXPECT_EQ(tokens[1].attrs, " x=\"1>2\" y='>'");
  EXPECT_EQ(tokens[2].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[3].kind, HTMLRenderer::Token::Kind::tag);
  EXPECT_TRUE(tokens[3].closing);
  EXPECT_EQ(tokens[4].kind, HTMLRenderer::Token::Kind::comment);
  EXPECT_EQ(tokens[5].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[6].kind, HTMLRenderer::Token::Kind::lessThan);
  // The tokens have to cover the input without gap or overlap: each starts where the one before
  // ended, and the lengths add up to the whole.
  qsizetype covered = 0;
  for (const auto& t : tokens) {
    EXPECT_EQ(t.start, covered);
    covered += t.length;
  }
  EXPECT_EQ(covered, html.size());
}

TEST(Tokenizer, AttributesFirstMatchWinsAndValuesAreDecoded) {
  const QString attrs =
      QStringLiteral(" HREF='/a?x=1&amp;y=2' href=\"/b\" alt=plain  bare title = \"t\"");
  EXPECT_EQ(HTMLRenderer::attrValue(attrs, "href"), "/a?x=1&y=2");
  EXPECT_EQ(HTMLRenderer::attrValue(attrs, "alt"), "plain");
  EXPECT_EQ(HTMLRenderer::attrValue(attrs, "title"), "t");
  // A name without a value gives none, unlike the empty value in the next line.
  EXPECT_EQ(HTMLRenderer::attrValue(attrs, "bare"), std::nullopt);
  EXPECT_EQ(HTMLRenderer::attrValue(" x=\"\"", "x"), "");
  // Without a closing quote the value is read as an unquoted one, and the quote stays part of it.
  EXPECT_EQ(HTMLRenderer::attrValue(" x=\"open", "x"), "\"open");
}

}  // namespace
