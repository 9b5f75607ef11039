/*
 * Drives the views and the layout behind them as a user would: fragments are shown at a width,
 * clicked, dragged over, copied and grabbed as images, then compared with fresh views, fixed texts
 * or worked-out geometry. The fixture's model records the addresses it is asked to open, so
 * opened_ is the evidence of a click. A view needs its size before links, pixels or shown text are
 * looked up in it. The tests of HTMLLayout and HTMLInlineText need no model and stand outside the
 * fixture.
 */
#include "model/AppModel.h"
#include "model/Defaults.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLDocCache.h"
#include "richtext/HTMLFormat.h"
#include "richtext/HTMLInlineText.h"
#include "richtext/HTMLLayout.h"

#include "RichTextTestUtil.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>
#include <QClipboard>
#include <QKeyEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace RichTextTest;

namespace {

class RichTextViews : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults_ = std::make_unique<Defaults>(dir_.path() + QStringLiteral("/defaults.ini"));
    AppModel::Environment env;
    env.defaults = defaults_.get();
    // The path lies in the fresh temporary directory, so it cannot name a socket already in use on
    // the machine.
    env.socketPaths = QStringList{dir_.path() + QStringLiteral("/none.sock")};
    model_ = std::make_unique<AppModel>(QStringLiteral("demo"), env);
    // Replaces the opener with one that takes note of the address, so a click in a test launches
    // nothing.
    model_->openExternally = [this](const QUrl& url) {
      opened_.append(url.toString());
      return true;
    };
  }

  // Shows the fragment at the width, as tall as it needs.
  std::unique_ptr<HTMLBlockView> show(const QString& html, int width = 320) {
    auto view = std::make_unique<HTMLBlockView>(*model_, html, 14, QColor(Qt::black), 0, 8);
    // No parent layout sizes the view, so it is done by hand. An empty fragment needs a height of
    // 0, and the view is then made 1 high.
    view->resize(width, std::max(view->heightForWidth(width), 1));
    return view;
  }

  // The first point of the view over the given link.
  static std::optional<QPoint> pointOver(const HTMLBlockView& view, const QString& link) {
    // Goes row by row over every second pixel, so the point found lies near the top edge of the
    // link. The link is compared in its resolved and decoded form, not as written in the fragment.
    for (int y = 0; y < view.height(); y += 2)
      for (int x = 0; x < view.width(); x += 2)
        if (view.linkAt({x, y}) == link) return QPoint(x, y);
    return std::nullopt;
  }

  // Sends a press and a release at one point straight to the widget, without a real pointer. The
  // release lists no button as held, since the only one pressed has just been let go.
  static void click(QWidget& w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
  }

  // The order matters: members are destroyed from the last to the first, so the model goes before
  // the defaults it holds a pointer to, and both go before the directory with the settings file.
  QTemporaryDir dir_;
  std::unique_ptr<Defaults> defaults_;
  std::unique_ptr<AppModel> model_;
  QStringList opened_;
};

TEST_F(RichTextViews, ClickingALinkOpensItsAddressThroughTheModel) {
  auto view = show("<p>Read <a href=\"https://ex.com/help?a=1&amp;b=2\">the help</a> first.</p>");
  const auto at = pointOver(*view, "https://ex.com/help?a=1&b=2");
  ASSERT_TRUE(at);
  click(*view, *at);
  EXPECT_EQ(opened_, QStringList{"https://ex.com/help?a=1&b=2"});
  // The corner lies outside the link, so this click must add nothing.
  click(*view, {1, 1});
  EXPECT_EQ(opened_.size(), 1);
}

TEST_F(RichTextViews, TappingAChipOpensItsAddress) {
  auto view = show(
      "<p><a href=\"https://ex.com/buy\"><span style=\"background:#e33;padding:4px "
      "10px\">Buy</span></a>"
      " <span style=\"background:#333\">Plain</span></p>");
  const auto at = pointOver(*view, "https://ex.com/buy");
  ASSERT_TRUE(at);
  click(*view, *at);
  EXPECT_EQ(opened_, QStringList{"https://ex.com/buy"});
  // The chip without an address ignores taps.
  for (int y = 0; y < view->height(); y += 3)
    for (int x = 0; x < view->width(); x += 3) click(*view, {x, y});
  // The sweep hits the linked chip too, so the list may have grown. What counts is that no other
  // address has turned up.
  for (const QString& url : opened_) EXPECT_EQ(url, "https://ex.com/buy");
}

TEST_F(RichTextViews, AChipsTooltipReadsAsItsAddress) {
  auto view = show(
      "<p><a href=\"https://ex.com/buy?plan=1&amp;ref=%3Cb%3E\"><span "
      "style=\"background:#e33;padding:4px 10px\">Buy</span></a></p>");
  view->show();
  // The character reference is decoded, but the percent escapes stay. The tooltip has to show
  // %3Cb%3E in just that form and not as a tag.
  const QString address = QStringLiteral("https://ex.com/buy?plan=1&ref=%3Cb%3E");
  const auto at = pointOver(*view, address);
  ASSERT_TRUE(at);
  QHelpEvent help(QEvent::ToolTip, *at, view->mapToGlobal(*at));
  QApplication::sendEvent(view.get(), &help);
  EXPECT_EQ(UiTest::shownToolTip(QToolTip::text()), address);
  // The tooltip belongs to the whole application, so it is hidden to keep it out of later tests.
  QToolTip::hideText();
}

TEST_F(RichTextViews, ScriptLinksAreNeverOpened) {
  auto view =
      show("<p><a href=\"javascript:alert(1)\">run</a> <a href=\"data:text/html,x\">data</a></p>");
  // With the links dropped there is no point to look up, so a grid of clicks covers the whole
  // view.
  for (int y = 0; y < view->height(); y += 2)
    for (int x = 0; x < view->width(); x += 4) click(*view, {x, y});
  EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(RichTextViews, AnEmptyFragmentDrawsNothing) {
  auto view = show("");
  EXPECT_EQ(view->heightForWidth(320), 0);
}

TEST_F(RichTextViews, BoxesPaintTheirBackgroundAndKeepTheirPadding) {
  auto boxed = show("<div style=\"background:#ff0000;padding:10px\">x</div>");
  auto bare = show("<div>x</div>");
  auto padded = show("<div style=\"padding:10px\">x</div>");
  // A padding of 10 above and below makes 20. The background adds nothing, as the box with padding
  // alone is just as tall.
  EXPECT_EQ(boxed->height(), bare->height() + 20);
  EXPECT_EQ(padded->height(), bare->height() + 20);
  const QImage image = boxed->grab().toImage();
  // The point lies inside the padding of 10, so it reads the background and not a letter.
  EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 0));
  const QImage clear = padded->grab().toImage();
  EXPECT_NE(clear.pixelColor(3, 3), QColor(255, 0, 0));
}

TEST_F(RichTextViews, HeightsKeptPerWidthFollowANewFragment) {
  auto view = show(QStringLiteral("<p>short</p>"));
  const int before = view->heightForWidth(120);
  EXPECT_EQ(view->heightForWidth(120), before);
  // The width stays 120 while the fragment changes. A height kept from the fragment before would
  // give a wrong answer here, and again on the way back to the short one.
  view->setHtml(QStringLiteral("<p>") + QStringLiteral("很长的一段文字 ").repeated(40) +
                QStringLiteral("</p>"));
  const int longer = view->heightForWidth(120);
  EXPECT_GT(longer, before);
  view->setHtml(QStringLiteral("<p>short</p>"));
  EXPECT_EQ(view->heightForWidth(120), before);
}

// A fragment of a megabyte shows a bounded start of itself that ends with "…".
TEST_F(RichTextViews, AMegabyteFragmentShowsABoundedStart) {
  // One paragraph is 26 characters with its tags, so this makes 1.3 million, of which 950,000 are
  // text.
  auto view = show(QStringLiteral("<p>很长的公告 a long notice</p>").repeated(50'000));
  view->setSelectable(true);
  // Selecting everything is how the test reads which text the view has taken in.
  view->selectAll();
  const QString shown = view->selectedText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LT(shown.size(), 2 * 8192);
  EXPECT_GT(view->height(), 100);
}

TEST_F(RichTextViews, TextGrowsTallerWhenNarrower) {
  const QString html = QStringLiteral("<p>") + QString("word ").repeated(60) + "</p>";
  auto view = show(html);
  EXPECT_GT(view->heightForWidth(120), view->heightForWidth(600));
}

TEST_F(RichTextViews, ASelectableViewCopiesWhatTheDragCoversAndKeepsItsLinks) {
  const QString html = QStringLiteral("<p>First <b>bold</b> line</p><div style=\"background:#eee;padding:8px\">"
                                      "<p>In a box with <a href=\"https://example.com/x\">a link</a></p></div>");
  auto view = show(html);
  const auto drag = [&](QPointF from, QPointF to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    // A move names no button as its cause but lists the left one as held, which tells a drag from
    // mere hovering.
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view.get(), &release);
  };
  const QPointF start(0, 1);
  const QPointF end(view->width() - 1, view->height() - 1);
  drag(start, end);
  EXPECT_TRUE(view->selectedText().isEmpty()) << "not selectable unless asked";

  view->setSelectable(true);
  drag(start, end);
  // The two paragraphs are joined by one line feed, although the second lies inside a box.
  EXPECT_EQ(view->selectedText(), QStringLiteral("First bold line\nIn a box with a link"));
  drag(end, start);  // backwards alike
  EXPECT_EQ(view->selectedText(), QStringLiteral("First bold line\nIn a box with a link"));
  // A drag that ends where it began is a click, and it clears the selection left by the one
  // before.
  drag(QPointF(0, 1), QPointF(0, 1));
  EXPECT_TRUE(view->selectedText().isEmpty());

  view->selectAll();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  // The key press goes straight to the view, so the copy does not depend on the window having the
  // focus.
  QApplication::sendEvent(view.get(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("First bold line\nIn a box with a link"));

  const std::optional<QPoint> link = pointOver(*view, QStringLiteral("https://example.com/x"));
  ASSERT_TRUE(link);
  // With the text selectable, a press and release at one point still has to open the link. The
  // exact list below also shows that the drags above opened nothing.
  click(*view, *link);
  EXPECT_EQ(opened_, QStringList{QStringLiteral("https://example.com/x")});
}

// Several kinds of block, long enough to wrap and to run past a small view.
QString mixedFragment() {
  // Six copies make the view taller than the 600 the painting test asks for, and put blocks of
  // each kind at many heights.
  return QStringLiteral(
             "<p style=\"line-height:1.6\">尊敬的用户，我们将于 <b>12 月 20 日</b> 维护节点，"
             "请<a href=\"https://example.com/help\">查看说明</a>。Service update.</p>"
             "<div style=\"background:#FFF7E6;border:2px solid #ff0000;padding:10px\"><p>"
             "<span style=\"background:#10B981;border-radius:6px\">不限设备</span> "
             "<span style=\"background:#3B82F6;border-radius:6px\">Netflix</span></p></div>"
             "<hr><ul><li>新增 <b>香港</b>、<b>日本</b> 节点</li><li>Latency <i>30%</i></li></ul>"
             "<p style=\"text-align:center\">centered words under the list</p>")
      .repeated(6);
}

// A view paints only the part of the text it is asked to; what it draws
// there is what painting all of it draws.
TEST_F(RichTextViews, PaintingAPartDrawsWhatPaintingAllOfItDraws) {
  auto view = show(mixedFragment(), 300);
  view->setSelectable(true);
  // The selection is painted too, so highlights that cross the edge of a part are compared as
  // well.
  view->selectAll();
  const QImage whole = view->grab().toImage();
  // The parts below reach down to 333 + 95 = 428 at fixed places, so the view has to be tall
  // enough to hold them.
  ASSERT_GT(view->height(), 600);
  // The edges are uneven on purpose, such as 101 to 158, so that they can cut through a line and
  // not only fall between blocks.
  for (const QRect part : {QRect(0, 0, 300, 40), QRect(0, 101, 300, 57), QRect(40, 333, 90, 95),
                           QRect(0, view->height() - 70, 300, 70)}) {
    const QImage drawn = view->grab(part).toImage();
    EXPECT_EQ(drawn, whole.copy(part)) << part.y();
  }
}

// A view in a scroll view as tall as its content up to a limit is asked its
// height at another width than it is laid out at; the answer is the height
// or the limit, and the view still draws as it did.
TEST_F(RichTextViews, AHeightUpToALimitLeavesTheViewAsItWas) {
  // The widths are narrower than, wider than and equal to the 300 of the view. The limits cover
  // one that cuts, one of 100000 that leaves the real height, and 0.
  struct Case {
    int width;
    int limit;
  } const cases[] = {{280, 120}, {420, 120}, {280, 100000}, {5000, 50}, {300, 0}};
  for (const Case& c : cases) {
    auto view = show(mixedFragment(), 300);
    // A second view works out the expected height, so the view under test is not laid out at the
    // other width by the comparison itself.
    auto fresh = show(mixedFragment(), 300);
    const QImage before = view->grab().toImage();
    EXPECT_EQ(view->heightUpTo(c.width, c.limit),
              std::min(fresh->heightForWidth(c.width), c.limit))
        << c.width << " " << c.limit;
    // The picture is taken right after heightUpTo, before another question about the height could
    // lay the text out again and hide a change.
    EXPECT_EQ(view->grab().toImage(), before) << c.width << " " << c.limit;
    EXPECT_EQ(view->heightForWidth(300), view->height()) << c.width << " " << c.limit;
  }
}

// At its natural width or wider nothing wraps: the height there is the one
// measured with the natural width, the same as a layout at that width gives.
TEST(RichTextLayout, HeightsAtOrPastTheNaturalWidthAreTheLaidOutHeights) {
  const QString fragments[] = {
      mixedFragment(),
      QStringLiteral("<p style=\"text-align:right\">right</p><p>two<br>lines</p>"),
      QStringLiteral("<ul><li>one</li><li>two <b>bold</b></li></ul><hr>"),
  };
  for (const QString& html : fragments) {
    const auto root = HTMLDocCache::root(html, 14, 0, 8, std::nullopt);
    // One layout answers all the widths in turn, while each width also gets a layout of its own. A
    // difference would mean that an answer depends on the questions asked before it.
    HTMLLayout measured;
    measured.setDocument(root, Qt::black);
    const qreal natural = measured.naturalWidth();
    // Half the natural width forces lines to wrap; the others lie at, just past and far past the
    // width where wrapping ends.
    for (const qreal width : {natural / 2, natural, natural + 1, natural + 37, 9000.0}) {
      HTMLLayout fresh;
      fresh.setDocument(root, Qt::black);
      EXPECT_EQ(measured.heightFor(width), fresh.layout(width)) << width;
    }
  }
}

TEST(RichTextLayout, LineSpacingComesFromTheLineHeightAboveNaturalOnly) {
  HTMLNode p(HTMLNode::Kind::paragraph);
  p.size = 14;
  p.lineHeight = 22.4;
  // The line height of 22.4 is 1.6 times the size of 14. The spacing is what exceeds 1.4 times the
  // size: 22.4 - 19.6 = 2.8.
  EXPECT_NEAR(HTMLLayout::lineSpacing(p), 2.8, 1e-9);
  p.lineHeight = 0;
  EXPECT_EQ(HTMLLayout::lineSpacing(p), 0);
  // 14 * 1.3 = 18.2 is below 19.6, and the negative difference counts as no spacing, so lines are
  // never pushed together.
  p.lineHeight = 14 * 1.3;
  EXPECT_EQ(HTMLLayout::lineSpacing(p), 0);
}

TEST(RichTextLayout, ParagraphsWithLineHeightArePaddedByHalfTheSpacing) {
  auto tight = parse("<p>x</p>", 14, 0).root;
  auto airy = parse("<p>x</p>", 14, 1.6).root;
  HTMLLayout a;
  a.setDocument(tight, Qt::black);
  HTMLLayout b;
  b.setDocument(airy, Qt::black);
  // The line height is 1.6 * 14 = 22.4, so the spacing is 2.8. A single line has no gap between
  // lines, and its whole difference is 1.4 above and 1.4 below.
  EXPECT_NEAR(b.layout(300) - a.layout(300), 2.8, 0.01);
}

TEST(RichTextLayout, ChipsFlowInRowsEightPointsApart) {
  std::vector<QPointF> at;
  // Two chips take 120 + 8 + 120 = 248 of the 300. A third would reach 376, so it starts a new row
  // at 20 + 8 = 28, and the height is 28 + 20 = 48.
  const qreal h = HTMLLayout::flow({{120, 20}, {120, 20}, {120, 20}}, 300, 8, &at);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(at[1], QPointF(128, 0));
  EXPECT_EQ(at[2], QPointF(0, 28));
  EXPECT_EQ(h, 48);
  // A chip wider than the row stays at the top without an empty row before it, and the next one
  // goes below. The vector still holds three points from the call above, which have to be
  // replaced.
  HTMLLayout::flow({{400, 20}, {10, 20}}, 300, 8, &at);
  EXPECT_EQ(at[0], QPointF(0, 0));
  EXPECT_EQ(at[1], QPointF(0, 28));
  EXPECT_EQ(HTMLLayout::flow({}, 300, 8, &at), 0);
}

TEST(RichTextInline, ALineLimitCutsTheTextWithAnEllipsis) {
  HTMLInlineText text(
      QStringLiteral("<b>Plan</b> ") + QString("with a long description ").repeated(10), 13,
      QFont::Normal, QColor(Qt::black), 1);
  // The size is set first because the shown lines and the shown text are those at the current
  // width.
  text.resize(200, text.heightForWidth(200));
  EXPECT_EQ(text.shownLines(), 1);
  EXPECT_TRUE(text.shownText().endsWith(QChar(0x2026))) << text.shownText().toStdString();
  EXPECT_TRUE(text.shownText().startsWith("Plan with")) << text.shownText().toStdString();

  HTMLInlineText all(QString("with a long description ").repeated(10), 13, QFont::Normal,
                     QColor(Qt::black));
  all.resize(200, all.heightForWidth(200));
  EXPECT_GT(all.shownLines(), 1);
  EXPECT_FALSE(all.shownText().contains(QChar(0x2026)));
}

// Long texts are laid out only as far as the shown lines reach; what shows
// must not depend on where that start of the text ends.
TEST(RichTextInline, LongTextsShowTheirStartOnTheLinesAllowed) {
  // One piece is 21 characters long. Twenty-six of them after "Pro " make 550 visible characters,
  // and 3000 make about 63,000, so the two cases lie on very different sides of a first partial
  // layout.
  const QString words = QStringLiteral("plan name with words ");
  struct Case {
    const char* name;
    QString html;
    std::optional<int> lines;
    QString expectedStart;  // the visible text starts so
  } const cases[] = {
      {"just past the first try", QStringLiteral("<b>Pro</b> ") + words.repeated(26), 1,
       QStringLiteral("Pro plan")},
      {"far past it", QStringLiteral("<b>Pro</b> ") + words.repeated(3000), 1,
       QStringLiteral("Pro plan")},
      {"two lines", words.repeated(3000), 2, QStringLiteral("plan name")},
      {"line feeds without tags", QStringLiteral("first\nsecond\nthird\n").repeated(400), 2,
       QStringLiteral("first\nsecond")},
      // Nothing visible for a long way: the whole text is laid out after all.
      {"invisible start", QString(20000, QChar(0x200B)) + words.repeated(20), 1,
       QStringLiteral("plan name")},
  };
  for (const Case& c : cases) {
    HTMLInlineText text(QString(c.html), 13, QFont::Normal, QColor(Qt::black), c.lines);
    text.resize(200, text.heightForWidth(200));
    const QString shown = text.shownText();
    // Each case in the table sets a limit; one without it would make this dereference undefined.
    EXPECT_EQ(text.shownLines(), *c.lines) << c.name;
    EXPECT_TRUE(shown.startsWith(c.expectedStart)) << c.name << ": " << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << c.name << ": " << shown.toStdString();
    // This bound also covers the case with 20000 characters of no width: they fit on the line, so
    // the shown text has to leave them out.
    EXPECT_LT(shown.size(), 200) << c.name;
  }
}

// Where the ellipsis goes is found from the advances of the laid out last
// line: at every width and line limit the text fills the lines allowed, and
// what shows is a start of the text followed by "…".
TEST(RichTextInline, CutTextsFillTheLinesAllowedAtEveryWidth) {
  const QString texts[] = {
      QStringLiteral("很长很长的文字说明 a very long text from the core, 没有尽头；").repeated(40),
      QStringLiteral("plan name with words ").repeated(60),
      QStringLiteral("a  b   wide    gaps     ").repeated(60),
  };
  for (const QString& text : texts) {
    for (const int lines : {1, 2, 3}) {
      for (const int width : {90, 173, 240, 401, 777}) {
        HTMLInlineText cut(text, 13, QFont::Normal, QColor(Qt::black), lines);
        cut.resize(width, cut.heightForWidth(width));
        const QString shown = cut.shownText();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << width;
        // With the ellipsis taken off, the rest has to match the start of the text exactly, runs
        // of blanks included.
        EXPECT_TRUE(text.startsWith(shown.chopped(1))) << width << ": " << shown.toStdString();
        EXPECT_EQ(cut.shownLines(), lines) << width << ": " << shown.toStdString();
        // A lower bound against cutting too early, which the line count alone would miss: two
        // lines at a width of 240 have to show more than 2 * 240 / 20 = 24 characters.
        EXPECT_GT(shown.size(), lines * width / 20) << width << ": " << shown.toStdString();
      }
    }
  }
}

TEST(RichTextInline, WithoutALimitEverythingShows) {
  const QString html = QStringLiteral("plan name with words ").repeated(150);
  HTMLInlineText text(html, 13, QFont::Normal, QColor(Qt::black));
  text.resize(300, text.heightForWidth(300));
  // The fragment has no tags, so it is shown as written, down to the blank at its end.
  EXPECT_EQ(text.shownText(), html);
  EXPECT_GT(text.shownLines(), 10);
}

TEST(RichTextInline, SizeHintIsTheOneLineWidthUpToABound) {
  const QString shortText = QStringLiteral("Pro plan");
  HTMLInlineText small(shortText, 13, QFont::Normal, QColor(Qt::black), 1);
  // Measures the text with the font the view is expected to use and rounds up, as a width rounded
  // down would be too narrow for the line.
  const int oneLine = int(std::ceil(QFontMetricsF(HTMLFormat::font(13, QFont::Normal))
                                        .horizontalAdvance(shortText)));
  EXPECT_NEAR(small.sizeHint().width(), oneLine, 1);
  EXPECT_EQ(small.sizeHint().height(), small.heightForWidth(small.sizeHint().width()));

  HTMLInlineText huge(QStringLiteral("plan name with words ").repeated(5000), 13, QFont::Normal,
                      QColor(Qt::black), 1);
  // The text has 105,000 characters and would be far wider than the bound on one line. The hint
  // has to stay within 16384 without falling back to something small.
  EXPECT_GT(huge.sizeHint().width(), 2000);
  EXPECT_LE(huge.sizeHint().width(), 16384);
  // Asking for the size hint leaves the text at its own width as it was.
  huge.resize(240, huge.heightForWidth(240));
  const QString before = huge.shownText();
  // The results are dropped: these two calls matter only for what they might leave behind in the
  // text laid out at 240.
  huge.sizeHint();
  huge.heightForWidth(500);
  EXPECT_EQ(huge.shownText(), before);
  EXPECT_EQ(huge.shownLines(), 1);
}

TEST(RichTextInline, ShortTextIsNotCut) {
  HTMLInlineText text(QStringLiteral("a &amp; b"), 13, QFont::Normal, QColor(Qt::black), 1);
  text.resize(300, text.heightForWidth(300));
  // Without a tag the reference stays as written, and a limit of one line adds no ellipsis to text
  // that fits.
  EXPECT_EQ(text.shownText(), "a &amp; b");
}

}  // namespace
