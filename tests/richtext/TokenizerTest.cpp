#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

struct Case {
  const char* html;
  const char* outline;
};

class Tokenizing : public ::testing::TestWithParam<Case> {};

TEST_P(Tokenizing, GivesTheBlocksTheFragmentShows) {
  EXPECT_EQ(outline(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().outline));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizing,
    ::testing::Values(Case{"", ""}, Case{"  \n\t ", ""},
                      // Text without tags keeps its lines and shows "<" and "&" as written.
                      Case{"line one\nline two", "line one\nline two"}, Case{"a\r\nb", "a\nb"},
                      Case{"a < b & c", "a < b & c"}, Case{"a &amp; b", "a &amp; b"},
                      // Tagged text keeps no raw line break.
                      Case{"<p>a\nb</p>", "a b"}, Case{"word <foo> word", "word  word"},
                      // A blank after "<" makes text, not a tag.
                      Case{"a < b> c", "a < b> c"},
                      Case{"<b>x</b><!-- multi\nline -->word", "xword"},
                      Case{"<b>x</b><!-- open", "x<!-- open"},
                      Case{"<script>a<script>b</script>c</script>d", "d"}, Case{"<style/>x", "x"},
                      Case{"<p>a</p><style>x<p>y</p>", "a"}, Case{"<SCRIPT>x</SCRIPT>y", "y"},
                      Case{"a<BR>b", "a\nb"}, Case{"a<br/>b", "a\nb"}, Case{"a<br />b", "a\nb"},
                      Case{"a</br>b", "a\nb"}, Case{"<p>&lt;b&gt;x&lt;/b&gt;</p>", "<b>x</b>"},
                      Case{"<a href=\"x>y\" title='a>b'>t</a>", "t"},
                      // An unterminated quote leaves no tag: its "<" is text.
                      Case{"<b>x</b><a href=\"y>z", "x<a href=\"y>z"},
                      Case{"<1>x</1>", "<1>x</1>"}));

TEST(Tokenizer, CutsTagsWithNameClosingMarkAndAttributeText) {
  QList<HTMLRenderer::Token> tokens;
  const QString html = QStringLiteral("a<Foo x=\"1>2\" y='>'>b</foo><!--c-->d<");
  HTMLRenderer::tokenize(html, [&](const HTMLRenderer::Token& t) { tokens.append(t); });
  ASSERT_EQ(tokens.size(), 7);
  EXPECT_EQ(tokens[0].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[1].kind, HTMLRenderer::Token::Kind::tag);
  EXPECT_EQ(tokens[1].name, "Foo");
  EXPECT_FALSE(tokens[1].closing);
  EXPECT_EQ(tokens[1].attrs, " x=\"1>2\" y='>'");
  EXPECT_EQ(tokens[2].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[3].kind, HTMLRenderer::Token::Kind::tag);
  EXPECT_TRUE(tokens[3].closing);
  EXPECT_EQ(tokens[4].kind, HTMLRenderer::Token::Kind::comment);
  EXPECT_EQ(tokens[5].kind, HTMLRenderer::Token::Kind::text);
  EXPECT_EQ(tokens[6].kind, HTMLRenderer::Token::Kind::lessThan);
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
  EXPECT_EQ(HTMLRenderer::attrValue(attrs, "bare"), std::nullopt);
  EXPECT_EQ(HTMLRenderer::attrValue(" x=\"\"", "x"), "");
  EXPECT_EQ(HTMLRenderer::attrValue(" x=\"open", "x"), "\"open");
}

}  // namespace
