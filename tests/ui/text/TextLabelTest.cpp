// A text of the core laid out within bounds: what a label, a selectable text
// and a one-line label show of a megabyte, the same as what they show of a
// start of it, layouts kept per width that follow every change, and the lines
// a long text finds by measured advances.
#include "base/TextBounds.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextWrap.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const QChar kEllipsis(0x2026);

// Words and CJK text, `length` characters long, line breaks every so often.
QString longText(qsizetype length, bool lineBreaks = true) {
  const QString piece = lineBreaks
                            ? QStringLiteral("很长的说明 a long text from the core，没有尽头。\n")
                            : QStringLiteral("很长的说明 a long text from the core，没有尽头。");
  QString text;
  while (text.size() < length) text += piece;
  text.truncate(length);
  return text;
}

TextLabel* wrapped(const QString& text, int lines = 0) {
  auto* label = new TextLabel(text, 13, QFont::Normal, [] { return QColor(Qt::black); });
  label->setMode(TextLabel::Mode::wrap);
  label->setMaximumLines(lines);
  return label;
}

TEST(TextLabelBounds, AWrappedMegabyteShowsABoundedStartWithAnEllipsis) {
  const QString text = longText(1'000'000);
  std::unique_ptr<TextLabel> label(wrapped(text));
  label->resize(300, label->heightForWidth(300));
  const QString shown = label->shownText();
  EXPECT_EQ(label->text(), text);
  EXPECT_EQ(shown.size(), TextBounds::kMaxShownCharacters + 1);
  EXPECT_TRUE(shown.endsWith(kEllipsis));
  EXPECT_TRUE(text.startsWith(shown.chopped(1)));
  // As tall as the start it shows, which is as tall as that start alone.
  std::unique_ptr<TextLabel> start(wrapped(shown));
  EXPECT_EQ(label->heightForWidth(300), start->heightForWidth(300));
}

// With a line limit only a start of the text is laid out; the lines shown are
// those of the whole text, and the last one is elided from where it starts.
TEST(TextLabelBounds, ALineLimitShowsTheLinesOfTheWholeText) {
  for (const bool breaks : {false, true}) {
    SCOPED_TRACE(breaks);
    const QString text = longText(1'000'000, breaks);
    std::unique_ptr<TextLabel> label(wrapped(text, 2));
    std::unique_ptr<TextLabel> start(wrapped(text.left(3000), 2));
    label->resize(260, label->heightForWidth(260));
    start->resize(260, start->heightForWidth(260));
    EXPECT_EQ(label->shownText(), start->shownText());
    EXPECT_TRUE(label->shownText().endsWith(kEllipsis));
    EXPECT_LT(label->shownText().size(), 200);
    std::unique_ptr<TextLabel> two(wrapped(QStringLiteral("一\n二")));
    EXPECT_EQ(label->heightForWidth(260), two->heightForWidth(260));
  }
}

// The kept layouts are the label's current ones: each change that moves the
// lines is seen at a width asked for before.
TEST(TextLabelBounds, KeptLayoutsFollowEveryChange) {
  std::unique_ptr<TextLabel> label(wrapped(longText(400)));
  const int narrow = label->heightForWidth(120);
  const int wide = label->heightForWidth(400);
  EXPECT_GT(narrow, wide);
  EXPECT_EQ(label->heightForWidth(120), narrow);

  label->setText(longText(800));
  EXPECT_GT(label->heightForWidth(120), narrow);
  label->setText(longText(400));
  EXPECT_EQ(label->heightForWidth(120), narrow);

  label->setLineSpacing(6);
  EXPECT_GT(label->heightForWidth(120), narrow);
  label->setLineSpacing(0);

  label->setMaximumLines(2);
  EXPECT_LT(label->heightForWidth(120), narrow);
  label->setMaximumLines(0);

  QFont bigger = label->font();
  bigger.setPixelSize(bigger.pixelSize() * 2);
  label->setFont(bigger);
  EXPECT_GT(label->heightForWidth(120), narrow);
}

TEST(TextLabelBounds, OneLineOfAMegabyteElidesAsTheWholeTextWould) {
  const QString text =
      QStringLiteral("开始 START ") + QString(1'000'000, u'中') + QStringLiteral(" END 结束");
  const QString moderate =
      QStringLiteral("开始 START ") + QString(20'000, u'中') + QStringLiteral(" END 结束");
  for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
    TextLabel label(text, 13, QFont::Normal, [] { return QColor(Qt::black); });
    label.setElide(mode);
    label.resize(240, 20);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.contains(kEllipsis)) << mode;
    EXPECT_EQ(shown.contains(QStringLiteral("START")), mode != Qt::ElideLeft) << mode;
    EXPECT_EQ(shown.contains(QStringLiteral("END")), mode != Qt::ElideRight) << mode;
    // What a shorter text of the same ends shows: the elision does not depend
    // on how much lies between them.
    TextLabel shorter(moderate, 13, QFont::Normal, [] { return QColor(Qt::black); });
    shorter.setElide(mode);
    shorter.resize(240, 20);
    EXPECT_EQ(shown, shorter.shownText()) << mode;
    EXPECT_LT(label.sizeHint().width(), 1'000'000);
  }
}

// --- Lines found by measured advances ---------------------------------------------------

// Lines of a measured text follow each other without gap or overlap, and each
// fits the width when it is drawn.
TEST(TextWrapLines, CoverTheTextAndFitTheWidthWhenDrawn) {
  const QFont font = Paint::font(13);
  const QFontMetricsF metrics(font);
  const QString text =
      longText(6000, false) + QString(300, u'x') + QString::fromUtf8("😀é") + longText(200, false);
  const TextWrap wrap(text, font);
  for (const double width : {30.0, 120.0, 333.0, 1000.0}) {
    SCOPED_TRACE(width);
    qsizetype next = 0;
    for (const TextWrap::Line& line : wrap.lines(width)) {
      EXPECT_EQ(line.start, next);
      EXPECT_GT(line.length, 0);
      EXPECT_FALSE(text.at(line.start).isLowSurrogate());
      next += line.length;
      const QString drawn = text.mid(line.start, line.length).trimmed();
      if (drawn.size() > 2)
        EXPECT_LE(metrics.horizontalAdvance(drawn), width + 1) << drawn.toStdString();
    }
    EXPECT_EQ(next, text.size());
  }
}

TEST(TextWrapLines, BreakBetweenWordsAndAtLineSeparators) {
  const QFont font = Paint::font(13);
  const QString text =
      QStringLiteral("alpha beta gamma") + QChar(QChar::LineSeparator) + QStringLiteral("delta");
  const TextWrap wrap(text, font);
  const auto shown = [&](double width) {
    QStringList lines;
    for (const TextWrap::Line& line : wrap.lines(width)) lines << text.mid(line.start, line.length);
    return lines;
  };
  EXPECT_EQ(shown(10'000),
            (QStringList{QStringLiteral("alpha beta gamma") + QChar(QChar::LineSeparator),
                         QStringLiteral("delta")}));
  const double twoWords = QFontMetricsF(font).horizontalAdvance(QStringLiteral("alpha beta"));
  EXPECT_EQ(shown(twoWords + 1).first(), QStringLiteral("alpha beta "));
}

// The measured lines are about those of Qt's own layout.
TEST(TextWrapLines, FindAboutTheLinesOfQtsLayout) {
  const QFont font = Paint::font(13);
  const QString text = longText(4000, false);
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
    line.setLineWidth(300);
  layout.endLayout();
  const auto measured = qsizetype(TextWrap(text, font).lines(300).size());
  EXPECT_NEAR(double(measured), double(layout.lineCount()), layout.lineCount() * 0.05 + 1);
}

TEST(SelectableTextBounds, AMegabyteShowsABoundedStartAndKeepsTheWholeText) {
  const QString text = longText(1'000'000);
  SelectableText label(text, 11, QFont::Normal, [] { return QColor(Qt::black); });
  label.setMaxLines(2);
  EXPECT_EQ(label.text(), text);
  const QString shown = static_cast<QLabel&>(label).text();
  EXPECT_EQ(shown.size(), TextBounds::kMaxSelectableCharacters + 1);
  EXPECT_TRUE(shown.endsWith(kEllipsis));

  // Heights kept per width follow a new text.
  const int tall = label.heightForWidth(200);
  label.setText(QStringLiteral("short"));
  EXPECT_LT(label.heightForWidth(200), tall);
  EXPECT_EQ(static_cast<QLabel&>(label).text(), QStringLiteral("short"));
}

// With a line limit, the height a layout gets at each width is the label's
// own, clamped to the limit: for one short line, two lines, and a megabyte
// found from a start of it.
TEST(SelectableTextBounds, ALineLimitGivesTheLabelsOwnHeightClampedToTheLimit) {
  const QString two = QStringLiteral("https://example.com/#/register?code=abcdef ") +
                      QStringLiteral("word ").repeated(8);
  for (const QString& text : {QStringLiteral("短 short"), two, longText(1'000'000, false),
                              QString(5000, u'x'), longText(1'000'000)}) {
    SelectableText label(text, 11, QFont::Normal, [] { return QColor(Qt::black); });
    label.setMaxLines(2);
    for (const int width : {120, 300, 333, 900}) {
      const int own = std::min(label.QLabel::heightForWidth(width), label.maximumHeight());
      EXPECT_EQ(std::min(label.heightForWidth(width), label.maximumHeight()), own)
          << width << " " << text.size();
    }
  }
}

}  // namespace
