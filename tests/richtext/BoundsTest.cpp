// A fragment of a megabyte is read only as far as a block view shows it: a
// bounded start that ends with "…", the same blocks as the fragment's start,
// and short fragments untouched.
#include "richtext/HTMLDocCache.h"

#include "RichTextTestUtil.h"
#include "base/TextBounds.h"

#include <gtest/gtest.h>

using namespace RichTextTest;

namespace {

// One UTF-16 unit, which is the "+ 1" in the length limits below.
const QChar kEllipsis(0x2026);

// Appends whole pieces, so no tag is cut and the text may run past `length` by less than one
// piece. The piece must not be empty, or the loop would not end.
QString repeated(const QString& piece, qsizetype length) {
  QString text;
  while (text.size() < length) text += piece;
  return text;
}

// The budget has to be set before run() reads the fragment. The result shares the tree, which
// outlives the renderer.
Parsed budgeted(const QString& html, qsizetype budget) {
  HTMLRenderer r(14, 0, false);
  r.budget = budget;
  r.run(html);
  return {r.root, r.inlineRuns};
}

// A chip keeps its text in a run list of its own, so it is counted by recursion; leaving it out
// would let text in chips slip past the limit.
qsizetype textLength(const QList<HTMLRun>& runs) {
  qsizetype n = 0;
  for (const HTMLRun& run : runs) {
    if (run.isText()) n += run.text.size();
    if (run.kind == HTMLRun::Kind::chip && run.chip) n += textLength(run.chip->runs);
  }
  return n;
}

// Every character of text in the tree, chips and list markers included.
qsizetype textLength(const HTMLNode& node) {
  // A node's own runs are counted by its parent, so those of the root passed in are not.
  qsizetype n = 0;
  for (const auto& child : node.children) n += textLength(child->runs) + textLength(*child);
  return n;
}

// A box counts as one and its contents count on top; the root is left out.
int blockCount(const HTMLNode& node) {
  int n = 0;
  for (const auto& child : node.children) n += 1 + blockCount(*child);
  return n;
}

// The last paragraph in reading order, also inside boxes. A box without one leaves the earlier
// find in place, and null means the tree has none. The pointer is good only while the tree lives.
const HTMLNode* lastParagraph(const HTMLNode& node) {
  const HTMLNode* last = nullptr;
  for (const auto& child : node.children) {
    if (child->kind == HTMLNode::Kind::paragraph) last = child.get();
    if (child->kind == HTMLNode::Kind::box)
      if (const HTMLNode* inner = lastParagraph(*child)) last = inner;
  }
  return last;
}

TEST(BlockBudget, ShortFragmentsAreReadWhole) {
  const char* fragments[] = {
      "<p>one</p><p>two <b>bold</b></p>",
      R"(<div style="background:#eee"><p><span style="background:#10B981">chip</span></p></div><hr><p>end</p>)",
      "plain text\nwith a line break",
  };
  for (const char* html : fragments) {
    // The budget is far above these lengths, so it must change nothing, not even add an ellipsis.
    EXPECT_EQ(outline(*budgeted(QString::fromUtf8(html), 8192).root),
              outline(QString::fromUtf8(html)))
        << html;
  }
}

TEST(BlockBudget, AMegabyteOfTextEndsWithAnEllipsisWithinTheBudget) {
  // Each case strains the budget differently: many blocks, one endless run, text without tags,
  // text held in chips, and blocks with hardly any text. For "<p>x</p>" the block cost does the
  // work: at 1 + 32 a paragraph, 2000 lasts for about 60 of them, where text alone would allow
  // 2000.
  const struct {
    const char* name;
    QString html;
  } cases[] = {
      {"paragraphs",
       repeated(QStringLiteral("<p>很长的公告 a long notice, <b>bold</b> and <i>more</i>.</p>"),
                1'000'000)},
      {"one paragraph", QStringLiteral("<p>") + QString(1'000'000, u'x') + QStringLiteral("</p>")},
      {"plain text", repeated(QStringLiteral("a line of plain text\n"), 1'000'000)},
      {"chips in boxes",
       repeated(QStringLiteral("<div style=\"background:#FFF7E6;padding:4px\"><p>"
                               "<span style=\"background:#10B981\">不限设备</span></p></div>"),
                1'000'000)},
      {"empty paragraphs", repeated(QStringLiteral("<p>x</p>"), 1'000'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed whole = budgeted(c.html, 2000);
    EXPECT_LE(textLength(*whole.root), 2000 + 1);
    // A block counts as 32 characters.
    EXPECT_LE(blockCount(*whole.root), 2000 / HTMLRenderer::kBlockCost + 2);
    const HTMLNode* last = lastParagraph(*whole.root);
    // Stops this test before the pointer is used below.
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(runsText(last->runs).endsWith(kEllipsis));
  }
}

// What is shown of a megabyte is what is shown of its start.
TEST(BlockBudget, TheStartShownIsTheFragmentsStart) {
  const QString html =
      repeated(QStringLiteral("<p>公告 notice <b>bold</b></p><ul><li>item</li></ul>"), 1'000'000);
  // 20,000 characters hold 400 of the 50-character pieces, far more than a budget of 4000 can
  // show, so the cut by left() lies beyond what is read.
  EXPECT_EQ(outline(*budgeted(html, 4000).root), outline(*budgeted(html.left(20'000), 4000).root));
  const QString shown = outline(*budgeted(html, 4000).root);
  // Without its closing ellipsis, the shown text must be a plain prefix of the outline read with
  // no budget given.
  EXPECT_TRUE(outline(html.left(20'000)).startsWith(shown.chopped(1)));
}

TEST(BlockBudget, TheDocumentCacheReadsABoundedStart) {
  // The cache is shared by the whole process: cleared first so that the root is built here, and
  // again at the end so that nothing is left for other tests.
  HTMLDocCache::clear();
  const auto root =
      HTMLDocCache::root(repeated(QStringLiteral("<p>很长的公告 a long notice</p>"), 1'000'000), 13,
                         1.75, 10, std::nullopt);
  EXPECT_LE(textLength(*root), TextBounds::kMaxLaidOutCharacters + 1);
  EXPECT_TRUE(runsText(lastParagraph(*root)->runs).endsWith(kEllipsis));
  HTMLDocCache::clear();
}

}  // namespace
