/*
 * Sends oversized, malformed and random fragments through parsing, plain text, inline text and
 * block layout. The named cases and the random ones all end in renderEverything, which expects no
 * particular output: it has to come back, with a bounded box depth and no negative height. Two
 * further tests look at the parsed tree itself, for the nesting limit and for script links.
 */
#include "richtext/HTML.h"
#include "richtext/HTMLDocCache.h"
#include "richtext/HTMLLayout.h"

#include "RichTextTestUtil.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using namespace RichTextTest;

namespace {

// Counts the boxes on the deepest path, the given node included: a box that holds a box with a
// paragraph gives 2. The recursion goes as deep as the tree, so it relies on the parser's limit on
// nesting.
int depthOf(const HTMLNode& node) {
  int deepest = 0;
  for (const auto& child : node.children) deepest = std::max(deepest, depthOf(*child));
  return node.kind == HTMLNode::Kind::box ? deepest + 1 : deepest;
}

QString repeat(const char* piece, int times) {
  return QString::fromUtf8(piece).repeated(times);
}

// Every input goes through the whole pipeline: both modes, plain text, the
// cache and the block geometry at a narrow and a wide width.
void renderEverything(const QString& html) {
  const Parsed block = parse(html, 14, 1.6, 8, QStringLiteral("https://ex.com/a"));
  // A failed ASSERT leaves only this function, not the calling test, but that is enough to keep
  // the null root from being dereferenced below.
  ASSERT_TRUE(block.root);
  // The one level above the limit is the root, which is a box itself.
  EXPECT_LE(depthOf(*block.root), HTMLRenderer::kMaxBoxDepth + 1);
  // The results of this call and the next two are dropped: they pass by returning.
  parse(html, 14, 0, 0, std::nullopt, true);
  HTML::plain(html);
  HTML::inlineText(html, 13, QFont::Normal, Qt::black);
  HTMLLayout layout;
  layout.setDocument(block.root, Qt::black);
  // Both widths run on the same layout object, so the second starts from the state the first one
  // left.
  EXPECT_GE(layout.layout(40), 0);
  EXPECT_GE(layout.layout(600), 0);
}

struct Hostile {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters,
  // digits and underscores only.
  const char* name;
  // A function and not a string, so a large input is built when its test runs and not when the
  // table is registered.
  std::function<QString()> make;
};

void PrintTo(const Hostile& c, std::ostream* os) {
  *os << c.name;
}

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, GivesASaneResultWithoutCrashOrHang) {
  renderEverything(GetParam().make());
}

// The openers without an end catch a parser that searches the rest of the input again for each of
// them: 30000 pieces of three characters are 90000 characters, and a search to the end from each
// piece would take over a billion steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(
        Hostile{"DeepDivs",
                [] { return repeat("<div style=\"padding:4px;background:#eee\">", 20000) + "x"; }},
        Hostile{"DeepSpans", [] { return repeat("<span>", 50000) + "x" + repeat("</i>", 50000); }},
        Hostile{"DeepLists", [] { return repeat("<ul><li>", 5000) + "x"; }},
        Hostile{"DeepQuotes", [] { return repeat("<blockquote>", 5000) + "x"; }},
        Hostile{"NestedBig",
                [] { return repeat("<big>", 3000) + "x<h1 style=\"line-height:3\">y</h1>"; }},
        Hostile{"NestedSmall", [] { return repeat("<small>", 3000) + "x"; }},
        Hostile{"ManyChips", [] { return repeat("<span style=\"background:red\">c", 5000); }},
        Hostile{"ManyParagraphs", [] { return repeat("<p>a</p>", 5000); }},
        Hostile{"LessThansWithoutEnd", [] { return "<b>x</b>" + repeat("<a ", 30000); }},
        Hostile{"UnbalancedQuotes", [] { return "<b>x</b>" + repeat("<a \"", 30000); }},
        Hostile{"QuotePairsWithoutEnd", [] { return "<b>x</b>" + repeat("<a\"\"''", 20000); }},
        Hostile{"OpenComments", [] { return "<b>x</b>" + repeat("<!--", 30000); }},
        Hostile{"ScriptOpenersOnOneLine", [] { return "<b>x</b>" + repeat("<script", 30000); }},
        Hostile{"HugeAttribute", [] { return "<a " + repeat("aaaaaaaaa", 30000) + ">x</a>"; }},
        Hostile{"HugeStyle",
                [] { return "<div style=\"" + repeat("padding:1px;", 30000) + "\">x</div>"; }},
        Hostile{"HugeText", [] { return "<p>" + repeat("word ", 20000) + "</p>"; }},
        Hostile{"Entities", [] { return repeat("&amp;&#x1F600;&#xD800;&bogus;&", 20000); }},
        Hostile{"OddCss",
                [] {
                  // The lengths are negative, not a number, or at the edge of a double: 1e999
                  // overflows to infinity, while 1e308 still fits but overflows once multiplied by
                  // a font size of 14.
                  return QStringLiteral(
                      "<div style=\"padding:-5px; margin: 1e308px; border: 1e999px solid red; "
                      "border-radius:-40px; font-size: nanpx; line-height: -3; background: "
                      "#zzzzzz\">x</div>"
                      "<span style=\"font-size:1e308em;line-height:1e308\">y</span><p "
                      "style=\";;;:::\">z</p>");
                }},
        Hostile{"UnterminatedTags", [] { return QStringLiteral("<p><b><i><a href=\"https://x"); }},
        Hostile{"NullAndControls",
                [] { return QString::fromUtf16(u"<p>\u0000\u0001&#0;\uFFFF\U0001F600</p>"); }},
        Hostile{"JavascriptLinks",
                [] {
                  return QStringLiteral(
                      "<a href=\"javascript:alert(1)\">x</a><a href=\" JAVASCRIPT:y\">z</a>");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileInput, DeepBoxesStopNestingAtTheLimit) {
  const Parsed p = parse(repeat("<div style=\"background:#eee\">", 100) + "x");
  EXPECT_EQ(depthOf(*p.root), HTMLRenderer::kMaxBoxDepth + 1);
  // Each "box(" in the outline has an x of its own, so these are removed before counting. The one
  // x left is the text, still shown once although its divs go past the limit.
  EXPECT_EQ(outline(*p.root).remove(QStringLiteral("box(")).count(u'x'), 1);
}

TEST(HostileInput, ScriptLinksNeverBecomeLinks) {
  // A website is given so that the links are refused for their scheme and not for want of a base.
  const Parsed p = parse("<a href=\"javascript:alert(1)\">x</a><a href=\"data:text/html,x\">y</a>",
                         14, 0, 0, QStringLiteral("https://ex.com"));
  for (const HTMLRun& run : p.root->children.front()->runs) EXPECT_FALSE(run.style.href);
}

TEST(HostileInput, RandomBytesAndTagSoupNeverBreakTheRenderer) {
  // The fixed seed gives the same 300 fragments in each run, so a failure can be repeated.
  QRandomGenerator rng(20240601);
  const char* pieces[] = {"<",           ">",         "</",
                          "/>",          "\"",        "'",
                          "=",           "&",         ";",
                          "#x",          "<!--",      "-->",
                          "div",         "span",      "p",
                          "li",          "ul",        "ol",
                          "b",           "a",         "br",
                          "hr",          "pre",       "script",
                          "style",       " style=\"", "background:red",
                          "padding:3px", "href=",     "//x",
                          "javascript:", " ",         "\n",
                          "\t",          "x",         "中文",
                          "\u2714",      "&nbsp;"};
  for (int round = 0; round < 300; ++round) {
    QString html;
    const int length = int(rng.bounded(200));
    for (int i = 0; i < length; ++i) {
      // About one piece in eight is an arbitrary UTF-16 unit, which may be a null or half of a
      // surrogate pair. The others are bits of markup that can join into whole or broken tags.
      if (rng.bounded(8) == 0)
        html += QChar(char16_t(rng.bounded(0x10000)));
      else
        html += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
    }
    renderEverything(html);
  }
}

}  // namespace
