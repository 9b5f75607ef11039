/*
 * Drives the text controls and the hover button as a user would, by inserting, pasting, selecting,
 * copying and hovering, then checks both what they report and what they paint. Painted results are
 * read back as pixels from a QImage the widget is rendered into, so those tests need no window on
 * the screen. The copy and paste tests go through the application's one clipboard, so each puts
 * its own content there before reading a result. Layout checks compare heights or columns measured
 * in the same run instead of fixed pixel values, which would depend on the font.
 */
#include "ui/UiTestSupport.h"

#include "base/TextBounds.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/text/SelectableParagraph.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

TEST(TextEditorBox, TypingReportsThePlainTextWithItsLineBreaksAndBlanks) {
  TextEditorBox box(u("输入补充说明"), QString());
  // Only the last report is compared below, so the insertion may be reported in more than one step
  // as long as it ends with the full text.
  QStringList reported;
  QObject::connect(&box, &TextEditorBox::textChanged,
                   [&](const QString& text) { reported.append(text); });
  box.editor()->insertPlainText(u("  第一行\n第二行  "));
  ASSERT_FALSE(reported.isEmpty());
  EXPECT_EQ(reported.last(), u("  第一行\n第二行  "));
  EXPECT_EQ(box.text(), u("  第一行\n第二行  "));
}

TEST(TextEditorBox, PastedRichTextArrivesAsItsCharacters) {
  TextEditorBox box{QString(), QString()};
  // The clipboard takes ownership of the mime data, so the test must not delete it.
  auto* rich = new QMimeData;
  // The HTML and the plain form differ on purpose: a paste that read the HTML could bring in bold
  // type or the script's characters, while the plain form holds just the two expected ones.
  rich->setHtml(u("<b>粗体</b><script>x()</script>"));
  rich->setText(u("粗体"));
  QApplication::clipboard()->setMimeData(rich);
  box.editor()->paste();
  EXPECT_EQ(box.text(), u("粗体"));
}

TEST(TextEditorBox, PlaceholderShowsOnTheEmptyEditorAndCanChange) {
  TextEditorBox box(u("请等待技术支持回复"), QString());
  EXPECT_EQ(box.editor()->placeholderText(), u("请等待技术支持回复"));
  box.setPlaceholder(u("输入补充说明"));
  EXPECT_EQ(box.placeholder(), u("输入补充说明"));
  box.setText(u("x"));
  EXPECT_EQ(box.text(), u("x"));
}

// The ellipsis is painted, not only reported: the cut line ends where one
// written with "…" ends, past where it would stop without it.
TEST(TextLabelLines, TheCutLastLineIsPaintedWithItsEllipsis) {
  // Renders black text on white at a fixed 400 by 60, so columns from different pictures can be
  // compared. A maxLines of 0 stands for no limit.
  const auto picture = [](const QString& text, int maxLines) {
    TextLabel label(text, 15, QFont::Normal, [] { return QColor(Qt::black); });
    label.setMode(TextLabel::Mode::wrap);
    label.setMaximumLines(maxLines);
    label.resize(400, 60);
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    return image;
  };
  // The rightmost inked column of the second line.
  const auto lineEnd = [](const QImage& image) {
    // Stays -1 when no dark pixel is found. The scan starts a third of the way down, at row 20 of
    // 60, to leave the first line out.
    int right = -1;
    for (int y = image.height() / 3; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) right = std::max(right, x);
    return right;
  };
  // Three lines limited to two: the second line has to end in a painted "…". The two pictures
  // after it, without a limit, give the column where that line ends without and with the
  // character.
  const int cut = lineEnd(picture(u("一二\n三四\n五六"), 2));
  const int plain = lineEnd(picture(u("一二\n三四"), 0));
  const int withEllipsis = lineEnd(picture(u("一二\n三四…"), 0));
  EXPECT_GT(cut, plain + 4);
  EXPECT_NEAR(cut, withEllipsis, 2);
}

TEST(TextLabelLines, LongTextStopsAtTheLineLimitWithAnEllipsis) {
  // Thirty characters without a break: at 80 wide and about 15 a character, some five fit on a
  // line, so the text needs about six lines when nothing limits it.
  TextLabel label(u("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"), 15,
                  QFont::DemiBold, [] { return QColor(Qt::black); });
  label.setMode(TextLabel::Mode::wrap);
  TextLabel twoLines(u("一\n二"), 15, QFont::DemiBold, [] { return QColor(Qt::black); });
  twoLines.setMode(TextLabel::Mode::wrap);
  const int two = twoLines.heightForWidth(400);
  const int unlimited = label.heightForWidth(80);
  label.setMaximumLines(2);
  // shownText() is given no width, so the label must have its final size before it is asked.
  label.resize(80, label.heightForWidth(80));
  EXPECT_GT(unlimited, two);
  EXPECT_EQ(label.heightForWidth(80), two);
  EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));

  label.setText(u("短\n两行"));
  label.resize(400, label.heightForWidth(400));
  EXPECT_EQ(label.shownText(), u("短两行"));  // two lines fit: nothing cut
  // Here the line breaks alone make three lines, with plenty of width left, so the limit has to
  // count these as it counts wrapped lines.
  label.setText(u("一\n二\n三"));
  EXPECT_EQ(label.heightForWidth(400), two);
  label.resize(400, label.heightForWidth(400));
  EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
}

TEST(SelectableParagraph, ShowsMarkupAsTypedAndCanBeSelectedAndCopied) {
  SelectableParagraph text(u("<b>不是粗体</b> &amp;"), 13, [] { return QColor(Qt::black); });
  EXPECT_EQ(text.text(), u("<b>不是粗体</b> &amp;"));
  EXPECT_TRUE(text.isReadOnly());
  EXPECT_TRUE(text.textInteractionFlags() & Qt::TextSelectableByMouse);
  text.selectAll();
  text.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), u("<b>不是粗体</b> &amp;"));
}

// Every block of the shown text keeps its shaped glyphs once laid out, so a
// repaint draws them instead of shaping the lines in sight again; a new text
// keeps them too.
TEST(SelectableParagraph, EveryBlockKeepsItsShapedGlyphsBetweenPaints) {
  SelectableParagraph text(u("第一段 first\n\nthird paragraph"), 13,
                           [] { return QColor(Qt::black); });
  // Gives the number of blocks, or -1 as soon as one does not keep its glyphs, so a single
  // comparison checks both the count and the caching.
  const auto allKept = [&text] {
    int blocks = 0;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
      if (!block.layout()->cacheEnabled()) return -1;
      ++blocks;
    }
    return blocks;
  };
  // The empty line between the two paragraphs is a block too, which makes three.
  EXPECT_EQ(allKept(), 3);
  text.setText(u("one\ntwo"));
  EXPECT_EQ(allKept(), 2);
}

TEST(SelectableParagraph, AWordLongerThanTheLineWrapsInsteadOfOverflowing) {
  // At 4000 wide there are 20 points for each of the 200 characters, enough for one line, so that
  // height serves as the measure of a single line.
  SelectableParagraph text(QString(200, QLatin1Char('x')), 13, [] { return QColor(Qt::black); });
  const int wide = text.heightForWidth(4000);
  EXPECT_GT(text.heightForWidth(200), 3 * wide);
}

// A megabyte without a break: the screen lays out a bounded start and "…",
// while the text and what is copied stay whole.
TEST(SelectableParagraph, AMegabyteShowsABoundedStartAndCopiesWhole) {
  // Grows by 16 characters a turn and stops at exactly 1,000,000, since 62,500 turns of 16 make
  // that number.
  QString whole;
  while (whole.size() < 1'000'000) whole += u("0123456789abcdef");
  SelectableParagraph text(whole, 13, [] { return QColor(Qt::black); });
  EXPECT_EQ(text.text(), whole);
  EXPECT_TRUE(text.cut());
  const QString shown = text.toPlainText();
  // The one character over the bound is the "…" itself; chopped(1) takes it off again before the
  // start is compared.
  EXPECT_LE(shown.size(), TextBounds::kMaxLaidOutCharacters + 1);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
  EXPECT_GT(text.heightForWidth(300), 0);

  text.selectAll();
  text.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), whole) << "the whole text, not what is shown";

  // A selection inside the start shown copies just that part.
  QTextCursor part = text.textCursor();
  // Setting the position without KeepAnchor moves the anchor as well, which drops the earlier
  // select-all. Positions 10 to 20 then cover "abcdef0123".
  part.setPosition(10);
  part.setPosition(20, QTextCursor::KeepAnchor);
  text.setTextCursor(part);
  text.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), whole.mid(10, 10));

  // From inside to past the cut: on to the end.
  part.setPosition(100);
  // End is the end of the shortened document, behind its "…". The copy must still run to the end
  // of the whole text, 999,900 characters from position 100, and must not contain the "…".
  part.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  text.setTextCursor(part);
  text.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), whole.mid(100));

  // A short text is shown whole.
  text.setText(u("短的消息\n第二行"));
  EXPECT_FALSE(text.cut());
  EXPECT_EQ(text.toPlainText(), u("短的消息\n第二行"));
  text.selectAll();
  text.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), u("短的消息\n第二行"));
}

TEST(HoverButton, HoverFillKeepsToItsShape) {
  HoverButton button([] {});
  button.resize(100, 40);
  // The shape covers only the left half of the 100-wide button, so x = 10 lies inside it and x =
  // 90 outside.
  button.setHoverShape([] {
    QPainterPath path;
    path.addRect(QRectF(0, 0, 50, 40));
    return path;
  });
  UiTest::enter(&button);
  QImage picture(button.size(), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  // Without DrawWindowBackground the widget's background is not painted, so a pixel the button
  // leaves alone keeps the alpha of 0 it was filled with.
  button.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_NE(picture.pixelColor(10, 20).alpha(), 0);
  EXPECT_EQ(picture.pixelColor(90, 20).alpha(), 0);
}

}  // namespace
