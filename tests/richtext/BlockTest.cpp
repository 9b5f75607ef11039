/*
 * Parses HTML fragments and checks the tree of blocks and text runs that comes out. Cases whose
 * result shows in plain text compare an outline string, in which " | " parts blocks, [ ] holds a
 * chip, box( ) a box and --- a rule. What an outline leaves out, such as margins, indents and run
 * styles, is read from the nodes themselves in the named tests. Inline mode yields a flat list of
 * runs instead of a tree and has its own outline, with "·" between runs.
 */
#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

// Only the table cases use this fixture. They run as the suite Cases/Blocks, so the plain
// TEST(Blocks, ...) tests below don't clash with it.
class Blocks : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Blocks, FollowTheTagsOfTheFragment) {
  EXPECT_EQ(outline(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().outline));
}

// Less obvious rows: list-style:none on the list drops bullets but keeps numbers, while on the
// item it drops both. A stray </ul> ends the open <ol>, so the next item gets the bullet of a
// loose one. A <br> inside a chip lands before the chip, "x \n[ab]", as the chip is added only
// once it closes. Chips left open close from the inside out, hence "[y][x]".
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocks,
    ::testing::Values(
        OutlineCase{"<ul><li>a</li><li>b</li></ul>", "• a | • b"},
        OutlineCase{"<ol><li>a</li><li>b</li></ol>", "1. a | 2. b"},
        OutlineCase{"<ul style=\"list-style:none\"><li>a</li></ul>", "a"},
        OutlineCase{"<ol style=\"list-style:none\"><li>a</li></ol>", "1. a"},
        OutlineCase{"<ul><li style=\"list-style-type:none\">a</li></ul>", "a"},
        OutlineCase{"<ol><li style=\"list-style-type: none inside\">a</li></ol>", "a"},
        OutlineCase{"<li>loose</li>", "• loose"}, OutlineCase{"<ul><li> <b>x</b></li></ul>", "• x"},
        OutlineCase{"w<h7>x</h7>", "wx"}, OutlineCase{"a<br><br>", "a"}, OutlineCase{"<br>", ""},
        OutlineCase{"<p>  a   b  </p>", "a b "}, OutlineCase{"<p>&nbsp; a</p>", "a"},
        OutlineCase{"<p>a &nbsp; b</p>", "a b"},
        OutlineCase{"<table><tr><td>a</td><td>b</td></tr></table>", "ab"},
        OutlineCase{"<table><tr><td>a</td> <td>b</td></tr></table>", "a b"},
        OutlineCase{"<ol><li>a</li></ul><li>b</li></ol>", "1. a | • b"},
        OutlineCase{"<p>x <span style=\"background:red\">a<br>b</span></p>", "x \n[ab]"},
        OutlineCase{"<p>a<span style=\"background:red\"></span></p>", "a"},
        OutlineCase{"<p>a</p><hr><p>b</p>", "a | --- | b"}, OutlineCase{"<img alt=\"pic\">", "pic"},
        OutlineCase{"<img alt=\"  \">x", "x"},
        OutlineCase{"<div style=\"background:#eee\"><p>in</p></div>out", "box(in) | out"},
        // An element never closed keeps the text of its chip.
        OutlineCase{"<p>a <span style=\"background:red\">open", "a [open]"},
        OutlineCase{"<div><span style=\"background:red\">x<b style=\"background:blue\">y</div>z",
                    "[y][x] | z"},
        // The text of a box never closed stays inside it, also when nested.
        OutlineCase{"<div style=\"background:#eee;padding:8px\">Hello", "box(Hello)"},
        OutlineCase{"<div style=\"background:#eee\">a<div style=\"background:#ddd\">b",
                    "box(a | box(b))"},
        OutlineCase{"<div style=\"background:#eee\"><span style=\"background:red\">c", "box([c])"}));

// The node belongs to the tree, so the caller must keep the root in a variable for as long as it
// uses the reference.
const HTMLNode& child(const std::shared_ptr<HTMLNode>& root, size_t i) {
  return *root->children.at(i);
}

TEST(Blocks, GapSpacesClosedSpacedBlocksOnly) {
  // The fourth argument is the gap, 8 here. Each closed <p> carries it as its bottom margin, also
  // the one before the <div>, which itself gets none.
  auto spaced = parse("<p>a</p><p>b</p><div>c</div>", 14, 0, 8).root;
  ASSERT_EQ(spaced->children.size(), 3u);
  EXPECT_EQ(child(spaced, 0).marginBottom, 8);
  EXPECT_EQ(child(spaced, 1).marginBottom, 8);
  EXPECT_EQ(child(spaced, 2).marginBottom, 0);
  auto tight = parse("<p>a</p><p>b</p>").root;
  EXPECT_EQ(child(tight, 0).marginBottom, 0);
  EXPECT_EQ(child(tight, 1).marginBottom, 0);
}

TEST(Blocks, NestedListItemsAndQuotesAreIndented) {
  auto root = parse("<ul><li>a<ul><li>b</li></ul></li></ul><blockquote>q</blockquote>").root;
  // The nested item is a sibling of the outer one, not its child: three blocks lie side by side
  // and only the indent tells the depth.
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(child(root, 0).indent, 0);
  EXPECT_EQ(child(root, 1).indent, 14);
  EXPECT_EQ(runsText(child(root, 1).runs), "• b");
  EXPECT_EQ(child(root, 2).indent, 12);
  EXPECT_TRUE(child(root, 2).runs.first().style.muted);
}

TEST(Blocks, CenterElementsAndAlignAttributesAlignNothing) {
  auto root = parse("<center>c</center><p align=\"center\">p</p>").root;
  ASSERT_EQ(root->children.size(), 2u);
  // No alignment is set at all, which differs from an explicit left.
  EXPECT_FALSE(child(root, 0).align);
  EXPECT_FALSE(child(root, 1).align);
  auto aligned = parse("<p style=\"text-align:center\">c</p>").root;
  EXPECT_EQ(child(aligned, 0).align, HTMLAlign::center);
}

TEST(Blocks, HeadingsAreBoldAtTheirFactorOfTheBaseSize) {
  auto h1 = parse("<small><h1>T</h1></small>").root;
  const HTMLStyle& st = child(h1, 0).runs.first().style;
  EXPECT_TRUE(st.bold);
  // 14 * 1.5 = 21: the heading scales the base size, not the size inside <small>, which would give
  // 14 * 0.85 * 1.5 = 17.85.
  EXPECT_DOUBLE_EQ(st.size, 21);
  auto h7 = parse("w<h7>x</h7>").root;
  // <h7> opens no block of its own, so "w" and "x" share one paragraph, yet its text is still bold
  // and resized.
  ASSERT_EQ(h7->children.size(), 1u);
  const HTMLStyle& x = child(h7, 0).runs.last().style;
  EXPECT_TRUE(x.bold);
  EXPECT_DOUBLE_EQ(x.size, 14 * 0.95);
}

TEST(Blocks, PreKeepsInnerLinesAndBlanksInAMonospacedFace) {
  auto root = parse("<pre>  x\n  y</pre>").root;
  ASSERT_EQ(root->children.size(), 1u);
  const HTMLRun& run = child(root, 0).runs.first();
  // Blanks before the first text are dropped even here; the line break and the blanks after it
  // stay.
  EXPECT_EQ(run.text, "x\n  y");
  EXPECT_TRUE(run.style.mono);
}

TEST(Blocks, ClosingAnOuterElementClosesTheOnesInside) {
  // </b> arrives while <i> is still open and must end both, or "z" would stay italic.
  auto root = parse("<b>x<i>y</b>z").root;
  const HTMLRun& z = child(root, 0).runs.last();
  EXPECT_EQ(z.text, "z");
  EXPECT_FALSE(z.style.bold);
  EXPECT_FALSE(z.style.italic);
}

TEST(Blocks, AnInnerLinkWithoutTargetClearsTheOuterLink) {
  auto root =
      parse("<a href=\"/x\">out<a>in</a></a>", 14, 0, 0, QStringLiteral("https://ex.com")).root;
  const auto& runs = child(root, 0).runs;
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0].style.href, "https://ex.com/x");
  EXPECT_FALSE(runs[1].style.href);
}

TEST(Blocks, ListMarkersTakeNoStyleButTheSize) {
  auto root = parse("<ul><li><b style=\"color:red\">x</b></li></ul>").root;
  const auto& runs = child(root, 0).runs;
  // The marker is a run of its own ahead of the item's text, so the two styles can differ.
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0].text, "• ");
  EXPECT_FALSE(runs[0].style.bold);
  EXPECT_FALSE(runs[0].style.color);
  EXPECT_TRUE(runs[1].style.bold);
}

TEST(InlineMode, BlockBoundariesBecomeSingleSpaces) {
  // Closing one <p> and opening the next give one blank between them, not two. A break before any
  // text gives none, and a blank run ends the list even when the fragment closes no block, as in
  // "<br>a".
  EXPECT_EQ(inlineOutline("<p>a</p><p>b</p>"), "a· ·b· ");
  EXPECT_EQ(inlineOutline("<br>a"), "a· ");
  EXPECT_EQ(inlineOutline("a<br>b<hr>c<img alt=\"i\">"), "a· ·b· ·c·i· ");
  EXPECT_EQ(inlineOutline("<ol><li>x</li></ol>"), "1. ·x· ");
}

}  // namespace
