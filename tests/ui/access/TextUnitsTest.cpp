/*
 * Checks how a text is cut into the pieces a screen reader asks for, first on bare strings and
 * then through live widgets. The string tests call find, resolve and answer directly, with
 * expected spans worked out by hand. The widget tests install the accessibility support, query
 * each object's interface and put the questions to its text interface. There a watchdog times each
 * question and ends the whole program if one never returns, so a hang shows up as a failed run.
 */
#include "ui/access/TextUnits.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/access/TextQuestions.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/text/SelectableParagraph.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <chrono>
#include <memory>

namespace {

using TextUnits::Side;
using TextUnits::Span;

// The bound is for one question, not for the whole run: each begin() starts a new wait of this
// length.
constexpr std::chrono::milliseconds kBound{5000};

// One question and the piece expected for it. Offsets and spans count UTF-16 units, not visible
// characters: a thumb with a skin tone is two surrogate pairs, so its piece is {0, 4}.
struct Case {
  // Read up to its terminating zero, so a case cannot hold a zero character inside its text.
  const char16_t* text;
  int offset;
  QAccessible::TextBoundaryType boundary;
  Side side;
  // The end is exclusive, and {} is expected where there is no piece. A word takes the blanks and
  // marks behind it along: in " GB  /  200 GB" the word at 5, the slash, is {1, 8}, and the next
  // one starts at the 2.
  Span piece;
};

constexpr auto kChar = QAccessible::CharBoundary;
constexpr auto kWord = QAccessible::WordBoundary;
constexpr auto kSentence = QAccessible::SentenceBoundary;
constexpr auto kLine = QAccessible::LineBoundary;
// The whole text is one piece here, so nothing comes before or after it.
constexpr auto kAll = QAccessible::NoBoundary;

// The pieces a reader gets, among them those that Qt's own search never
// returned: the word at the end of a text, and where no word starts.
const Case kCases[] = {
    {u"RefVPN", 6, kWord, Side::at, {0, 6}},
    {u"RefVPN", 3, kWord, Side::at, {0, 6}},
    {u"RefVPN", 6, kChar, Side::at, {}},
    {u"RefVPN", 6, kChar, Side::before, {5, 6}},
    {u"RefVPN", 0, kWord, Side::before, {}},
    {u"RefVPN", 0, kWord, Side::after, {}},
    {u".,.", 0, kWord, Side::at, {0, 3}},
    {u".,.", 3, kWord, Side::at, {0, 3}},
    {u"   ", 1, kWord, Side::at, {0, 3}},
    {u" GB  /  200 GB", 0, kWord, Side::at, {0, 1}},
    {u" GB  /  200 GB", 5, kWord, Side::at, {1, 8}},
    {u" GB  /  200 GB", 9, kWord, Side::at, {8, 12}},
    {u" GB  /  200 GB", 14, kWord, Side::at, {12, 14}},
    {u" GB  /  200 GB", 0, kWord, Side::after, {1, 8}},
    {u" GB  /  200 GB", 12, kWord, Side::before, {8, 12}},
    {u" GB  /  200 GB", 12, kWord, Side::after, {}},
    {u"稳定 快速", 0, kWord, Side::at, {0, 3}},
    {u"稳定 快速", 5, kWord, Side::at, {3, 5}},
    {u"Hi. Bye.", 1, kSentence, Side::at, {0, 4}},
    {u"Hi. Bye.", 8, kSentence, Side::at, {4, 8}},
    {u"Hi. Bye.", 1, kSentence, Side::after, {4, 8}},
    {u"a\nb", 1, kLine, Side::at, {0, 2}},
    {u"a\nb", 3, kLine, Side::at, {2, 3}},
    {u"a\r\nb", 0, kLine, Side::after, {3, 4}},
    {u"a\r\nb", 2, kLine, Side::at, {0, 3}},
    {u"a\nb", 2, kLine, Side::before, {0, 2}},
    {u"e\u0301x", 0, kChar, Side::at, {0, 2}},
    {u"\U0001F44D\U0001F3FDa", 1, kChar, Side::at, {0, 4}},
    {u"\U0001F44D\U0001F3FDa", 4, kChar, Side::before, {0, 4}},
    {u"Hi. Bye.", 4, kAll, Side::at, {0, 8}},
    {u"Hi. Bye.", 4, kAll, Side::after, {}},
    {u"", 0, kWord, Side::at, {}},
    {u"", 0, kAll, Side::at, {}},
};

// Goes through the table without an interface or a widget. A line keeps its break, for example: in
// "a\r\nb" offset 2 is the \n, which still belongs to {0, 3}, and the line after starts at 3.
TEST(TextUnits, EachPieceIsCutWhereAReaderExpectsIt) {
  for (const Case& c : kCases) {
    const QString text = QString::fromUtf16(c.text);
    // Names the case in a failure, as the loop gives the same source line for all of them.
    SCOPED_TRACE(text.toStdString() + " at " + std::to_string(c.offset) + " by " +
                 TextQuestions::nameOf(c.boundary) + " side " + std::to_string(int(c.side)));
    const Span found = TextUnits::find(text, c.side, c.offset, c.boundary);
    EXPECT_EQ(found.start, c.piece.start);
    EXPECT_EQ(found.end, c.piece.end);
  }
}

// A megabyte of marks is not walked whole for each word: the piece holds the
// offset asked about and is a few hundred characters long.
TEST(TextUnits, ALongRunOfMarksIsCutInPieces) {
  // 1,048,576 dots, with no letter or blank where a search for a word could stop early.
  const QString dots(1 << 20, QLatin1Char('.'));
  // The start, the middle, the last mark and the end of the text, which is an offset without a
  // character.
  for (const int offset : {0, 1 << 19, (1 << 20) - 1, 1 << 20}) {
    for (const Side side : {Side::at, Side::before, Side::after}) {
      const Span piece = TextUnits::find(dots, side, offset, kWord);
      // Only the sides before and after may come back empty, as at either end of the text; a piece
      // at the offset is due even at the very end.
      ASSERT_FALSE(piece.none() && side == Side::at) << offset;
      if (piece.none()) continue;
      EXPECT_LE(piece.end - piece.start, 1024) << offset;
      // The end of the text is left out: a piece ends there at the latest and its end is
      // exclusive, so it cannot hold that offset.
      if (side == Side::at && offset < dots.size())
        EXPECT_TRUE(piece.start <= offset && offset < piece.end) << offset;
    }
  }
}

// -2 is the caret and -1 the end; anything else outside the text is nothing.
TEST(TextUnits, TheCaretAndTheEndStandInForTheirOffsets) {
  // The arguments are the offset asked, the length and the caret. With a length of 6, -2 gives the
  // caret and -1 gives 6; a result of -1 means no offset, as for 7, one past the end.
  EXPECT_EQ(TextUnits::resolve(-2, 6, 0), 0);
  EXPECT_EQ(TextUnits::resolve(-2, 6, 4), 4);
  EXPECT_EQ(TextUnits::resolve(-1, 6, 0), 6);
  EXPECT_EQ(TextUnits::resolve(-3, 6, 0), -1);
  EXPECT_EQ(TextUnits::resolve(7, 6, 0), -1);
  // Both start at values other than the expected 7 and 10, so the checks below also prove that
  // answer() writes them.
  int start = 0;
  int end = 0;
  // The caret at 8 replaces -2 and lies on the "o" of "now", whose word is {7, 10}.
  EXPECT_EQ(TextUnits::answer(QStringLiteral("RefVPN now"), 8, Side::at, -2, kWord, &start, &end),
            QStringLiteral("now"));
  EXPECT_EQ(start, 7);
  EXPECT_EQ(end, 10);
}

// Every text interface of ours, and Qt's own that the program shows, answers
// every question at every offset, over texts that stopped the window.
TEST(TextUnits, EveryTextObjectAnswersEveryQuestionInTime) {
  // Comes before the first query, because Qt keeps the interface it made for an object and hands
  // out the same one later.
  Accessibility::install();
  TextQuestions::Watchdog watchdog(kBound);
  for (const QString& text : TextQuestions::texts()) {
    TextLabel label(text, 12, QFont::Normal, Theme::text);
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(&label), watchdog,
                                 "painted text");

    PlainField plain(QStringLiteral("邮箱"), text);
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(plain.lineEdit()), watchdog,
                                 "plain field");

    LookTextField secret(QStringLiteral("密码"), text, true);
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(secret.lineEdit()), watchdog,
                                 "password field");
    // Makes a question at -2 one about the end of the text, where no character follows.
    secret.lineEdit()->setCursorPosition(int(text.size()));
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(secret.lineEdit()), watchdog,
                                 "password field, caret at its end");

    QWidget note;
    Accessibility::setNote(&note, text, QString(), false);
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(&note), watchdog, "note");

    // Qt 6.4 gives a label no text interface: nothing to ask there.
    SelectableText selectable(text, 12, QFont::Normal, Theme::text);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&selectable)->textInterface(), nullptr);
    SelectableParagraph paragraph(text, 12, Theme::text);
    // The false drops only the check that a piece holds the offset asked about; its bounds and its
    // text are still compared.
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(&paragraph), watchdog,
                                 "selectable paragraph", false);
    TextEditorBox editor(QStringLiteral("内容"), text);
    TextQuestions::askEverything(QAccessible::queryAccessibleInterface(editor.editor()), watchdog,
                                 "text editor", false);
  }
}

// A masked field is one word: the mask tells nothing of the typed words.
TEST(TextUnits, AMaskedFieldIsOneWord) {
  // The text is 15 units long and offset 6 lies inside "sesame". While masked, word, sentence and
  // line must each give {0, 15}, because a shorter piece would tell where the typed words begin
  // and end.
  Accessibility::install();
  LookTextField secret(QStringLiteral("密码"), QStringLiteral("open sesame now"), true);
  QAccessibleTextInterface* text =
      QAccessible::queryAccessibleInterface(secret.lineEdit())->textInterface();
  for (const QAccessible::TextBoundaryType boundary : {kWord, kSentence, kLine}) {
    // -7 is neither an offset nor the -1 of an empty answer, so a value left unwritten fails the
    // checks.
    int start = -7;
    int end = -7;
    const QString piece = text->textAtOffset(6, boundary, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 15);
    // A blank in the masked piece would give away the gap between two words.
    EXPECT_FALSE(piece.contains(u' '));
    EXPECT_TRUE(text->textAfterOffset(6, boundary, &start, &end).isEmpty());
  }
  secret.setRevealed(true);
  // Queried again after the reveal, so the check does not rest on the pointer taken while the
  // field was masked. The word is now {5, 12}, its trailing blank included.
  text = QAccessible::queryAccessibleInterface(secret.lineEdit())->textInterface();
  int start = -7;
  int end = -7;
  EXPECT_EQ(text->textAtOffset(6, kWord, &start, &end), QStringLiteral("sesame "));
}

}  // namespace
