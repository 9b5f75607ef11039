/*
 * Parses short fragments with style attributes and checks how their declarations end up in run
 * styles, boxes and chips. Two helpers do the digging: one returns the style of the first text,
 * the other the first block, which it expects to be a box. Where a declaration must not create a
 * box or chip, the outline is compared instead, as it would show either one. Splitting
 * declarations and reading lengths are also tested directly on the renderer. Unless a test says
 * otherwise, sizes start from a base of 14.
 */
#include "RichTextTestUtil.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

// The style of the first text run of the fragment.
HTMLStyle styleOf(const QString& html, bool inlineMode = false) {
  const Parsed p = parse(html, 14, 0, 0, std::nullopt, inlineMode);
  // Inline mode builds no paragraphs, so the style comes from the flat run list.
  if (inlineMode) return p.inlineRuns.first().style;
  const HTMLNode* para = firstParagraph(*p.root);
  EXPECT_NE(para, nullptr);
  for (const HTMLRun& run : para->runs) {
    if (run.isText()) return run.style;
    // Text on a background sits in the chip's own runs, not in the paragraph's.
    if (run.kind == HTMLRun::Kind::chip) return run.chip->runs.first().style;
  }
  // ASSERT macros can't be used in a function that returns a value, so the failure is recorded and
  // a default style returned.
  ADD_FAILURE() << "no text run";
  return {};
}

const HTMLNode& firstBox(const QString& html) {
  // Keeps the tree alive behind the returned reference. The next call replaces it, so a result
  // must be fully read before firstBox is called again.
  static std::shared_ptr<HTMLNode> keep;
  keep = parse(html).root;
  EXPECT_FALSE(keep->children.empty());
  EXPECT_EQ(keep->children.front()->kind, HTMLNode::Kind::box);
  return *keep->children.front();
}

struct SizeCase {
  const char* html;
  double size;
};

// GoogleTest finds this by argument type and prints the fragment in place of the struct's raw
// bytes. It has to stay in the namespace of SizeCase.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << '"' << c.html << '"';
}

class FontSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontSize, IsScaledFromPixelsAndLimited) {
  // Compared with a tolerance, as factors such as 0.85 are not exact in binary.
  EXPECT_NEAR(styleOf(QString::fromUtf8(GetParam().html)).size, GetParam().size, 1e-9);
}

// Sizes are held between 11 and 42. 12pt is 12 * 4/3 = 16, and 1.5rem, 150% and x-large all give
// 1.5 * 14 = 21. The 2em on <small> builds on the size the tag has already set: 2 * 0.85 * 14 =
// 23.8. A number with no unit, or with a blank before it, is ignored and leaves 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontSize,
    ::testing::Values(SizeCase{"<span style=\"font-size:100px\">x</span>", 42},
                      SizeCase{"<span style=\"font-size:8px\">x</span>", 11},
                      SizeCase{"<span style=\"font-size:20\">x</span>", 14},
                      SizeCase{"<span style=\"font-size:21px\">x</span>", 21},
                      SizeCase{"<span style=\"font-size:12pt\">x</span>", 16},
                      SizeCase{"<span style=\"font-size:1.5rem\">x</span>", 21},
                      SizeCase{"<span style=\"font-size:150%\">x</span>", 21},
                      SizeCase{"<span style=\"font-size:x-large\">x</span>", 21},
                      SizeCase{"<small style=\"font-size:2em\">x</small>", 2 * 0.85 * 14},
                      SizeCase{"<span style=\"font-size:2 px\">x</span>", 14}));

// The factor is a multiple of the text's own size; 0 means that none is set.
struct LineCase {
  const char* css;
  double factor;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << '"' << c.css << '"';
}

class LineHeight : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineHeight, GivesALimitedFactor) {
  const QString html = QStringLiteral("<span style=\"") + QString::fromUtf8(GetParam().css) +
                       QStringLiteral("\">x</span>");
  EXPECT_NEAR(styleOf(html).lineHeight, GetParam().factor, 1e-9);
}

// Factors are held between 1 and 3, so 0.5 becomes 1 and 9 becomes 3. 28px over a size of 14 gives
// 2. In the last two rows 1.5em refers to the element's own 28px, whether font-size comes before
// or after it.
INSTANTIATE_TEST_SUITE_P(Cases, LineHeight,
                         ::testing::Values(LineCase{"line-height:2", 2},
                                           LineCase{"line-height:0.5", 1},
                                           LineCase{"line-height:28px", 2},
                                           LineCase{"line-height:normal", 0},
                                           LineCase{"line-height:9", 3},
                                           LineCase{"font-size:28px;line-height:1.5em", 1.5},
                                           LineCase{"line-height:1.5em;font-size:28px", 1.5}));

TEST(Css, ParagraphLineHeightFollowsTheLargerOfStyleAndBaseSize) {
  auto root = parse("<p style=\"line-height:2\">x</p>").root;
  // A paragraph holds its line height in pixels, not as a factor: 2 * 14 = 28, and below 1.6 * 14
  // = 22.4 from the factor passed to parse. With neither given it stays 0.
  EXPECT_DOUBLE_EQ(root->children.front()->lineHeight, 28);
  auto plain = parse("<p>x</p>", 14, 1.6).root;
  EXPECT_NEAR(plain->children.front()->lineHeight, 22.4, 1e-9);
  auto none = parse("<p>x</p>").root;
  EXPECT_EQ(none->children.front()->lineHeight, 0);
}

TEST(Css, WeightStyleAndDecoration) {
  EXPECT_TRUE(styleOf("<span style=\"font-weight:700\">x</span>").bold);
  EXPECT_FALSE(styleOf("<span style=\"font-weight:500\">x</span>").bold);
  EXPECT_FALSE(styleOf("<b style=\"font-weight:normal\">x</b>").bold);
  EXPECT_TRUE(styleOf("<span style=\"font-weight:bolder\">x</span>").bold);
  EXPECT_TRUE(styleOf("<span style=\"font-style:oblique\">x</span>").italic);
  EXPECT_FALSE(styleOf("<i style=\"font-style:normal\">x</i>").italic);
  const HTMLStyle both = styleOf("<span style=\"text-decoration:underline line-through\">x</span>");
  EXPECT_TRUE(both.underline);
  EXPECT_TRUE(both.strike);
  const HTMLStyle none = styleOf("<u style=\"text-decoration:none\">x</u>");
  EXPECT_FALSE(none.underline);
  // An explicit "none" is kept as a flag of its own, so it can be told from text that merely has
  // no underline.
  EXPECT_TRUE(none.noUnderline);
}

TEST(Css, ColourIgnoresImportantAndIsDecodedTwice) {
  EXPECT_EQ(styleOf("<span style=\"color:#F00 !IMPORTANT\">x</span>").color, QColor(255, 0, 0));
  // The first decoding turns "&amp;#35;f00" into "&#35;f00" and the second turns that into "#f00";
  // after only one it would be no colour.
  EXPECT_EQ(styleOf("<span style=\"color:&amp;#35;f00\">x</span>").color, QColor(255, 0, 0));
  EXPECT_EQ(styleOf("<font color=\"blue\">x</font>").color, QColor(0, 0, 255));
  EXPECT_FALSE(styleOf("<font color=\"nope\">x</font>").color);
  // A value that can't be read leaves the earlier valid one in force.
  EXPECT_EQ(styleOf("<span style=\"color:red;color:bogus\">x</span>").color, QColor(255, 0, 0));
}

TEST(Css, DeclarationsKeepSourceOrderAndLowerCase) {
  // Blank pieces, pieces without a colon and those with an empty name are dropped. "margin:" has a
  // name, so it stays with an empty value.
  const auto d = HTMLRenderer::declarations(" Color : RED ; ;nocolon; :x; margin:;FONT-size:2EM");
  ASSERT_EQ(d.size(), 3);
  EXPECT_EQ(d[0], std::make_pair(QString("color"), QString("red")));
  EXPECT_EQ(d[1], std::make_pair(QString("margin"), QString()));
  EXPECT_EQ(d[2], std::make_pair(QString("font-size"), QString("2em")));
}

TEST(Css, BackgroundTakesItsFirstPieceOnly) {
  EXPECT_EQ(firstBox("<div style=\"background:#fff url(x.png) no-repeat\">x</div>").background,
            QColor(255, 255, 255));
  auto root = parse("<div style=\"background:rgb(1, 2, 3)\">x</div>").root;
  // The value is cut at its first blank, which leaves "rgb(1,". That is no colour, so no box is
  // made.
  EXPECT_EQ(outline(*root), "x");
}

TEST(Css, BordersNeedAColourAndWidthAndNoneRemovesThem) {
  const HTMLNode& b = firstBox("<div style=\"border:2px solid red\">x</div>");
  EXPECT_EQ(b.borderWidth, 2);
  EXPECT_EQ(b.border, QColor(255, 0, 0));
  // Border widths are capped at 4.
  EXPECT_EQ(firstBox("<div style=\"border:9px solid red\">x</div>").borderWidth, 4);
  // A border without a colour doesn't count, and neither it nor a radius alone is enough to make a
  // box.
  EXPECT_EQ(outline(*parse("<div style=\"border:2px solid\">x</div>").root), "x");
  EXPECT_EQ(outline(*parse("<div style=\"border-radius:8px\">x</div>").root), "x");
  const HTMLNode& removed =
      firstBox("<div style=\"background:#eee;border:1px solid red;border:none\">x</div>");
  EXPECT_FALSE(removed.border);
  EXPECT_EQ(removed.borderWidth, 0);
  // Radii are capped at 24.
  EXPECT_EQ(firstBox("<div style=\"background:#eee;border-radius:99px\">x</div>").radius, 24);
}

TEST(Css, PaddingAndMarginSides) {
  // EdgeInsets lists top, left, bottom, right, while CSS goes top, right, bottom, left. "1px 2px
  // 3px 4px 5px" therefore becomes {1, 4, 3, 2}, with the fifth value ignored. With three values
  // the left side takes the right one's. Each side is capped at 40.
  EXPECT_EQ(firstBox("<div style=\"padding:4px 8px\">x</div>").padding, (EdgeInsets{4, 8, 4, 8}));
  EXPECT_EQ(firstBox("<div style=\"padding:100px\">x</div>").padding, (EdgeInsets{40, 40, 40, 40}));
  EXPECT_EQ(firstBox("<div style=\"padding:1px 2px 3px\">x</div>").padding,
            (EdgeInsets{1, 2, 3, 2}));
  EXPECT_EQ(firstBox("<div style=\"padding:1px 2px 3px 4px 5px\">x</div>").padding,
            (EdgeInsets{1, 4, 3, 2}));
  EXPECT_EQ(firstBox("<div style=\"padding-left:10px\">x</div>").padding,
            (EdgeInsets{0, 10, 0, 0}));
  // The later shorthand overwrites all four sides, the left one set before it included.
  EXPECT_EQ(firstBox("<div style=\"padding-left:10px;padding:2px\">x</div>").padding,
            (EdgeInsets{2, 2, 2, 2}));
  EXPECT_EQ(firstBox("<div style=\"margin-top:6px;margin-left:auto\">x</div>").margin,
            (EdgeInsets{6, 0, 0, 0}));
  // Margins that come to zero still make a box, though it has nothing to draw; "auto" counts as 0.
  const HTMLNode& zero = firstBox("<div style=\"margin:0 auto\">x</div>");
  EXPECT_EQ(zero.margin, EdgeInsets{});
  EXPECT_EQ(zero.padding, EdgeInsets{});
  EXPECT_FALSE(zero.background);
  EXPECT_FALSE(zero.border);
}

TEST(Css, BoxTextContrastsWithTheBackground) {
  // boxText is kept apart from a colour the fragment sets itself. A light background gives dark
  // text and a dark one light text. A mostly transparent one decides nothing, so the text keeps
  // the choice of the box around it, or has none.
  const auto boxText = [](const char* html) { return styleOf(QString::fromUtf8(html)).boxText; };
  EXPECT_EQ(boxText("<div style=\"background:white\">x</div>"), QColor(0x37, 0x41, 0x51));
  EXPECT_EQ(boxText("<div style=\"background:navy\">x</div>"), QColor(0xF3, 0xF4, 0xF6));
  EXPECT_FALSE(boxText("<div style=\"background:rgba(0,0,0,0.3)\">x</div>"));
  EXPECT_EQ(
      boxText(
          "<div style=\"background:navy\"><div style=\"background:rgba(0,0,0,0.3)\">x</div></div>"),
      QColor(0xF3, 0xF4, 0xF6));
}

TEST(Css, InlineElementsWithABackgroundBecomeChips) {
  auto root = parse("<p>a <span style=\"background:red\">x</span></p>").root;
  const HTMLRun& chipRun = root->children.front()->runs.last();
  ASSERT_EQ(chipRun.kind, HTMLRun::Kind::chip);
  // A chip that names no text colour gets white, and one without padding gets 2 above and below
  // and 6 at the sides. The next fragment shows its own values replacing both.
  EXPECT_EQ(chipRun.chip->color, QColor(Qt::white));
  EXPECT_EQ(chipRun.chip->padding, (EdgeInsets{2, 6, 2, 6}));
  EXPECT_EQ(chipRun.chip->radius, 0);

  auto coloured =
      parse("<span style=\"background:red;color:blue;border-radius:4px;padding:1px\">x</span>")
          .root;
  const HTMLChip& c = *coloured->children.front()->runs.first().chip;
  EXPECT_EQ(c.color, QColor(0, 0, 255));
  EXPECT_EQ(c.radius, 4);
  EXPECT_EQ(c.padding, (EdgeInsets{1, 1, 1, 1}));

  // Only a background makes a chip; radius and padding alone leave plain text.
  EXPECT_EQ(outline(*parse("<span style=\"border-radius:4px;padding:2px\">x</span>").root), "x");
  auto bold = parse("<b style=\"background:red\">x</b>").root;
  // Weight and link are carried by the chip itself, so they can be read without going through its
  // runs.
  EXPECT_TRUE(bold->children.front()->runs.first().chip->bold);
  auto link = parse("<a href=\"https://a.b\" style=\"background:red\">x</a>").root;
  EXPECT_EQ(link->children.front()->runs.first().chip->href, "https://a.b");
}

TEST(Css, InlineModeAppliesTextPropertiesButMakesNoBoxOrChip) {
  // The colour reaches the run, while the background is dropped without a trace.
  const HTMLStyle st = styleOf("<span style=\"color:red;background:blue\">x</span>", true);
  EXPECT_EQ(st.color, QColor(255, 0, 0));
  EXPECT_FALSE(st.chip);
}

TEST(Css, LengthsReadTheirUnits) {
  HTMLRenderer r(14, 0, false);
  // The second argument is the size that relative units refer to. Only rem ignores it and uses the
  // renderer's base: 2 * 14 = 28, against 2 * 20 = 40 for em. The keywords scale it too: smaller
  // is 0.85 * 20 = 17, xx-large 2 * 20 = 40.
  EXPECT_DOUBLE_EQ(r.length("2rem", 20), 28);
  EXPECT_DOUBLE_EQ(r.length("2em", 20), 40);
  EXPECT_DOUBLE_EQ(r.length("28px", 20), 28);
  EXPECT_DOUBLE_EQ(r.length("1e1px", 20), 10);
  EXPECT_DOUBLE_EQ(r.length("50%", 20), 10);
  EXPECT_DOUBLE_EQ(r.length("smaller", 20), 17);
  EXPECT_DOUBLE_EQ(r.length("xx-large", 20), 40);
  // A missing unit, an unreadable number and an infinite one all give 0, so infinity never reaches
  // the layout as a length.
  EXPECT_DOUBLE_EQ(r.length("12", 20), 0);
  EXPECT_DOUBLE_EQ(r.length("abcpx", 20), 0);
  EXPECT_DOUBLE_EQ(r.length("infpx", 20), 0);
}

}  // namespace
