// The log view's text: laid out in a monospaced font that Qt measures
// without shaping, and drawn the same as a shaped layout of that font; a
// line with a flag or a combining mark is shaped.
#include "network/LogView.h"

#include "network/LogViewAccessible.h"
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/TextQuestions.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextLayout>

#include <chrono>
#include <vector>

namespace network_test {
namespace {

QImage drawn(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition({0, y});
    y += line.height();
  }
  layout.endLayout();
  QImage image(width, int(y) + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  layout.draw(&painter, {0, 0});
  return image;
}

// Laying out a long line again at every width is mostly shaping; the log's
// font skips it, and its lines come out as the shaped font's would.
TEST(LogView, ItsFontSkipsShapingAndDrawsAsTheShapedFont) {
  LogView view;
  const QFont font = view.font();
  EXPECT_TRUE(font.styleStrategy() & QFont::PreferNoShaping);
  QFont shaped = font;
  shaped.setStyleStrategy(QFont::PreferDefault);
  const QString text =
      QStringLiteral("12:00:01 [内核·错误] dial tcp 203.0.113.7:443: i/o timeout，没有尽头；")
          .repeated(20);
  EXPECT_EQ(drawn(text, font, 420), drawn(text, shaped, 420));
}

LogLine logLine(int at, const QString& text) {
  LogLine made;
  made.at = 1'700'000'000'000 + at;
  made.text = text;
  made.level = 4;
  return made;
}

// A flag is two regional indicators that only shaping joins into one glyph,
// and a combining mark sits on its letter only when shaped: a line with
// either is laid out as the shaped font lays it out, so its text ends where
// the shaped font's advance says. A plain line ends there too.
TEST(LogView, ALineWithAFlagOrACombiningMarkIsShaped) {
  LogView view;
  view.resize(900, 300);
  view.show();
  QFont unshaped = view.font();
  QFont shaped = unshaped;
  shaped.setStyleStrategy(QFont::PreferDefault);
  const QString flag = QString::fromUcs4(U"\U0001F1EF\U0001F1F5");
  const QList<QString> texts = {
      flag + QStringLiteral(" Tokyo 01 connected"),
      QStringLiteral("caf") + QStringLiteral("e\u0301 via ") + flag + QStringLiteral(" Osaka"),
      QStringLiteral("dial tcp 203.0.113.7:443: i/o timeout"),
  };
  QList<LogLine> log;
  for (int i = 0; i < texts.size(); ++i) log.append(logLine(i, texts[i]));
  view.apply(LogPatch::between({}, log));
  ASSERT_EQ(view.lineCount(), texts.size());
  // Unshaped, the flag is two glyphs: without a colour emoji font
  // (fonts-noto-color-emoji, see scripts/setup) both are the same boxes.
  ASSERT_GT(QFontMetricsF(unshaped).horizontalAdvance(flag) -
                QFontMetricsF(shaped).horizontalAdvance(flag),
            1.0)
      << "no colour emoji font";
  for (qsizetype i = 0; i < view.lineCount(); ++i) {
    const QString text = view.lineText(i);
    const QRect end = view.characterRect(view.lineStart(i) + text.size());
    ASSERT_FALSE(end.isEmpty()) << i;
    EXPECT_EQ(end.x(), int(QFontMetricsF(shaped).horizontalAdvance(text))) << text.toStdString();
  }
}

// --- The caret --------------------------------------------------------------------------------

// A view with a few lines of its own: words, a letter with its mark and an
// emoji with its skin tone, a line that wraps over several rows, and a short
// last line. `at` turns a place in a core's text into an offset of the view.
class CaretTest : public ::testing::Test {
 protected:
  static QString marks() {
    // "e" + U+0301, " x", U+1F44D U+1F3FD, "y"
    return QStringLiteral("e\u0301 x") + QString::fromUcs4(U"\U0001F44D\U0001F3FD") + "y";
  }
  CaretTest() {
    texts = {QStringLiteral("alpha beta gamma"), marks(), QStringLiteral("word ").repeated(40),
             QStringLiteral("end")};
    QList<LogLine> log;
    for (int i = 0; i < texts.size(); ++i) log.append(logLine(i, texts[i]));
    view.resize(300, 300);
    view.show();
    view.apply(LogPatch::between({}, log));
  }
  qsizetype prefix(qsizetype line) const { return view.lineText(line).size() - texts[line].size(); }
  qsizetype at(qsizetype line, qsizetype column) const {
    return view.lineStart(line) + prefix(line) + column;
  }
  // Where the rows of a shown line start, as a layout at the view's width has them.
  std::vector<qsizetype> rowStarts(qsizetype line) const {
    QTextLayout layout(view.lineText(line), view.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
      row.setLineWidth(view.viewport()->width());
      starts.push_back(view.lineStart(line) + row.textStart());
    }
    layout.endLayout();
    return starts;
  }

  static bool readersFactory() {
    Accessibility::install();
    Accessibility::add<LogView>(&LogViewAccessible::make);
    return true;
  }

  // Qt keeps the first interface it makes for a widget: the factory comes first.
  bool factory = readersFactory();
  QList<QString> texts;
  LogView view;
};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST_F(CaretTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
  const std::vector<qsizetype> wrapped = rowStarts(2);
  ASSERT_GE(wrapped.size(), 3u) << "the third line wraps";
  const qsizetype end = view.characterCount();
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const struct {
    const char* name;
    qsizetype anchor;
    qsizetype cursor;
    std::vector<Key> keys;
    qsizetype anchorAfter;
    qsizetype cursorAfter;
  } cases[] = {
      {"a letter with its mark is one", at(1, 0), at(1, 0), {{Qt::Key_Right}}, at(1, 2), at(1, 2)},
      {"an emoji with its tone is one", at(1, 4), at(1, 4), {{Qt::Key_Right}}, at(1, 8), at(1, 8)},
      {"and one back", at(1, 8), at(1, 8), {{Qt::Key_Left}}, at(1, 4), at(1, 4)},
      {"left from a line's start",
       view.lineStart(1),
       view.lineStart(1),
       {{Qt::Key_Left}},
       view.lineStart(1) - 1,
       view.lineStart(1) - 1},
      {"right from a line's end",
       view.lineStart(1) - 1,
       view.lineStart(1) - 1,
       {{Qt::Key_Right}},
       view.lineStart(1),
       view.lineStart(1)},
      {"a word on", at(0, 0), at(0, 0), {{Qt::Key_Right, ctrl}}, at(0, 6), at(0, 6)},
      {"two words on",
       at(0, 0),
       at(0, 0),
       {{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}},
       at(0, 11),
       at(0, 11)},
      {"a word back from inside one",
       at(0, 8),
       at(0, 8),
       {{Qt::Key_Left, ctrl}},
       at(0, 6),
       at(0, 6)},
      {"a word back from a line's start",
       view.lineStart(1),
       view.lineStart(1),
       {{Qt::Key_Left, ctrl}},
       at(0, 11),
       at(0, 11)},
      {"shift extends by characters",
       at(0, 0),
       at(0, 0),
       {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
       at(0, 0),
       at(0, 2)},
      {"shift extends by words",
       at(0, 0),
       at(0, 0),
       {{Qt::Key_Right, ctrl | shift}},
       at(0, 0),
       at(0, 6)},
      {"left leaves a selection at its start",
       at(0, 2),
       at(0, 6),
       {{Qt::Key_Left}},
       at(0, 2),
       at(0, 2)},
      {"right leaves a selection at its end",
       at(0, 6),
       at(0, 2),
       {{Qt::Key_Right}},
       at(0, 6),
       at(0, 6)},
      {"down to the next wrapped row",
       wrapped[0],
       wrapped[0],
       {{Qt::Key_Down}},
       wrapped[1],
       wrapped[1]},
      {"up to the wrapped row above",
       wrapped[2],
       wrapped[2],
       {{Qt::Key_Up}},
       wrapped[1],
       wrapped[1]},
      {"down from a line's last row",
       view.lineStart(1),
       view.lineStart(1),
       {{Qt::Key_Down}},
       wrapped[0],
       wrapped[0]},
      {"shift extends by rows",
       wrapped[0],
       wrapped[0],
       {{Qt::Key_Down, shift}},
       wrapped[0],
       wrapped[1]},
      {"home goes to the row's start",
       wrapped[1] + 3,
       wrapped[1] + 3,
       {{Qt::Key_Home}},
       wrapped[1],
       wrapped[1]},
      {"end goes to the row's end",
       wrapped[1],
       wrapped[1],
       {{Qt::Key_End}},
       wrapped[2],
       wrapped[2]},
      {"end of the last line's row",
       view.lineStart(3),
       view.lineStart(3),
       {{Qt::Key_End}},
       end,
       end},
      {"up from the first row", at(0, 3), at(0, 3), {{Qt::Key_Up}}, 0, 0},
      {"down from the last row", view.lineStart(3), view.lineStart(3), {{Qt::Key_Down}}, end, end},
      {"ctrl+end", at(0, 3), at(0, 3), {{Qt::Key_End, ctrl}}, end, end},
      {"ctrl+home", at(2, 3), at(2, 3), {{Qt::Key_Home, ctrl}}, 0, 0},
      {"shift+ctrl+home selects back to the start",
       at(1, 2),
       at(1, 2),
       {{Qt::Key_Home, ctrl | shift}},
       at(1, 2),
       0},
      {"shift+ctrl+end selects to the end",
       at(1, 2),
       at(1, 2),
       {{Qt::Key_End, ctrl | shift}},
       at(1, 2),
       end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.select(c.anchor, c.cursor);
    for (const Key& key : c.keys) QTest::keyClick(&view, key.key, key.modifiers);
    EXPECT_EQ(view.anchorOffset(), c.anchorAfter);
    EXPECT_EQ(view.cursorOffset(), c.cursorAfter);
  }
}

// End on a wrapped row puts the caret at the row's end, the same offset as
// the next row's start: it is drawn there and Up, Down and Home go from there.
TEST_F(CaretTest, TheEndOfAWrappedRowStaysOnItsRow) {
  view.setFocus();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  const std::vector<qsizetype> wrapped = rowStarts(2);
  view.select(wrapped[0], wrapped[0]);
  const QRect first = view.caretRect();
  ASSERT_FALSE(first.isEmpty());
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.cursorOffset(), wrapped[1]);
  EXPECT_EQ(view.caretRect().top(), first.top()) << "drawn on its own row";
  EXPECT_GT(view.caretRect().left(), view.viewport()->width() / 2);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_GT(view.cursorOffset(), wrapped[1]) << "the next row, not the one after";
  EXPECT_LE(view.cursorOffset(), wrapped[2]);
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.cursorOffset(), wrapped[1]);
  EXPECT_GT(view.caretRect().top(), first.top());
}

// The caret shows only while the box has focus, blinking at the platform's
// pace, and a click puts it where the mouse is.
TEST_F(CaretTest, TheCaretShowsWithFocusAndAClickPlacesIt) {
  EXPECT_TRUE(view.caretRect().isEmpty()) << "no focus, no caret";
  view.setFocus();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(view.hasFocus());
  EXPECT_FALSE(view.caretRect().isEmpty());
  const QRectF second = view.lineRect(1);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.topLeft().toPoint() + QPoint(1, 2));
  EXPECT_EQ(view.cursorOffset(), view.lineStart(1));
  EXPECT_FALSE(view.hasSelection());
  EXPECT_TRUE(view.caretRect().intersects(second.toRect()));
  // Blinking: the caret turns off after half the flash time.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash > 0) {
    EXPECT_TRUE(view.caretShown());
    EXPECT_TRUE(QTest::qWaitFor([&view = view] { return !view.caretShown(); }, flash));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(view.caretShown()) << "a move shows it again at once";
  }
  // The pixels: the caret's column is drawn in the text's colour with focus only.
  const QRect caret = view.caretRect();
  const auto caretPixels = [&view = view, caret] {
    const QImage image = view.viewport()->grab().toImage();
    int dark = 0;
    for (int y = caret.top(); y <= caret.bottom(); ++y)
      if (qGray(image.pixel(caret.left(), y)) < 128) ++dark;
    return dark;
  };
  EXPECT_GE(caretPixels(), caret.height() - 1);
  view.clearFocus();
  EXPECT_TRUE(view.caretRect().isEmpty());
}

// A keyboard selection is copied as the mouse's is.
TEST_F(CaretTest, AKeyboardSelectionIsCopied) {
  view.select(at(0, 6), at(0, 6));
  QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta gamma\n"));
}

// A caret at the end of a log that the view follows stays at its end; one
// the user put on a line stays on that line.
TEST_F(CaretTest, ACaretAtTheEndFollowsTheLogAndAPlacedOneStays) {
  EXPECT_EQ(view.cursorOffset(), view.characterCount());
  QList<LogLine> log;
  for (int i = 0; i < texts.size(); ++i) log.append(logLine(i, texts[i]));
  log.append(logLine(10, QStringLiteral("newer")));
  view.apply(LogPatch::between(view.ids(), log));
  EXPECT_EQ(view.cursorOffset(), view.characterCount());
  view.select(at(1, 2), at(1, 2));
  log.append(logLine(11, QStringLiteral("newest")));
  view.apply(LogPatch::between(view.ids(), log));
  EXPECT_EQ(view.cursorOffset(), at(1, 2));
}

// Ctrl+End and Ctrl+Home over a long log lay out what comes into sight, not
// the lines between.
TEST(LogViewCaret, TheLogsEndsAreReachedWithoutLayingOutTheLinesBetween) {
  LogView view;
  view.resize(400, 120);
  view.show();
  QList<LogLine> log;
  for (int i = 0; i < 20'000; ++i)
    log.append(logLine(i, QStringLiteral("line ") + QString::number(i)));
  view.apply(LogPatch::between({}, log));
  const quint64 screen = 40;
  quint64 before = view.linesLaidOut();
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.cursorOffset(), 0);
  EXPECT_EQ(view.topLine(), 0);
  EXPECT_LE(view.linesLaidOut() - before, screen) << "to the start";
  before = view.linesLaidOut();
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.cursorOffset(), view.characterCount());
  EXPECT_EQ(view.anchorOffset(), 0);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  EXPECT_LE(view.linesLaidOut() - before, screen) << "to the end";
  before = view.linesLaidOut();
  for (int i = 0; i < 5; ++i) QTest::keyClick(&view, Qt::Key_PageUp);
  EXPECT_LE(view.linesLaidOut() - before, 5 * screen) << "five pages up";
}

// A screen reader reads the caret and the selection through the text
// interface, can set them, and hears them move; no event carries the log.
TEST_F(CaretTest, AReaderReadsSetsAndHearsTheCaretAndTheSelection) {
  struct Heard {
    QAccessible::Event type;
    int cursor;
    int from;
    int to;
  };
  static QList<Heard> heard;
  heard.clear();
  Accessibility::listenForTesting([](QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextCaretMoved) {
      heard.append({event->type(),
                    static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), -1, -1});
    } else if (event->type() == QAccessible::TextSelectionChanged) {
      auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
      heard.append({event->type(), selection->cursorPosition(), selection->selectionStart(),
                    selection->selectionEnd()});
    }
  });
  // The log has the keyboard: a reader hears of a caret only then.
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &view);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&view);
  ASSERT_TRUE(box);
  QAccessibleTextInterface* text = box->textInterface();
  ASSERT_TRUE(text);

  view.select(at(1, 4), at(1, 4));
  heard.clear();
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(text->cursorPosition(), at(1, 8));
  ASSERT_EQ(heard.size(), 1);
  EXPECT_EQ(heard[0].type, QAccessible::TextCaretMoved);
  EXPECT_EQ(heard[0].cursor, at(1, 8));
  int start = -1;
  int end = -1;
  EXPECT_EQ(text->textAtOffset(int(at(1, 4)), QAccessible::CharBoundary, &start, &end),
            QString::fromUcs4(U"\U0001F44D\U0001F3FD"));
  EXPECT_EQ(start, at(1, 4));
  EXPECT_EQ(end, at(1, 8));
  // One run of no attributes over the whole text, so a line read by runs is whole.
  text->attributes(int(at(1, 4)), &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, view.characterCount());
  EXPECT_EQ(text->textAtOffset(int(view.lineStart(1)) - 1, QAccessible::CharBoundary, &start, &end),
            QStringLiteral("\n"));

  heard.clear();
  QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
  ASSERT_EQ(heard.size(), 2);
  EXPECT_EQ(heard[0].type, QAccessible::TextSelectionChanged);
  EXPECT_EQ(heard[0].from, at(1, 4));
  EXPECT_EQ(heard[0].to, at(1, 8));
  EXPECT_EQ(heard[1].type, QAccessible::TextCaretMoved);
  EXPECT_EQ(heard[1].cursor, at(1, 4));
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(start, at(1, 4));
  EXPECT_EQ(end, at(1, 8));

  // The reader moves the caret and selects; the view follows.
  heard.clear();
  text->setCursorPosition(int(at(0, 3)));
  EXPECT_EQ(view.cursorOffset(), at(0, 3));
  EXPECT_FALSE(view.hasSelection());
  ASSERT_EQ(heard.size(), 2);
  EXPECT_EQ(heard[0].type, QAccessible::TextSelectionChanged);
  EXPECT_EQ(heard[1].cursor, at(0, 3));
  text->setSelection(0, int(at(0, 6)), int(at(0, 10)));
  EXPECT_EQ(view.selectedText(), QStringLiteral("beta"));
  heard.clear();
  // A move of nothing tells nothing.
  QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_TRUE(heard.isEmpty());
  Accessibility::listenForTesting({});
}

// A reader reading the log by word passes from a line's last word to the
// next line's first, and back, over the separator between them; every
// question at every offset is answered, over lines that stopped the window
// and over the placeholder of an empty log.
TEST(LogViewReader, EveryQuestionIsAnsweredAndWordsCrossLines) {
  Accessibility::install();
  Accessibility::add<LogView>(&LogViewAccessible::make);
  TextQuestions::Watchdog watchdog(std::chrono::milliseconds(5000));
  LogView empty;
  empty.setPlaceholder(QStringLiteral("暂无异常。"));
  TextQuestions::askEverything(QAccessible::queryAccessibleInterface(&empty), watchdog,
                               "empty log");

  LogView view;
  view.resize(300, 300);
  QList<LogLine> log{logLine(0, QStringLiteral("alpha beta"))};
  for (const QString& text : TextQuestions::texts()) log.append(logLine(int(log.size()), text));
  view.apply(LogPatch::between({}, log));
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&view);
  TextQuestions::askEverything(reader, watchdog, "log", false);

  QAccessibleTextInterface* text = reader->textInterface();
  const int lineEnd = int(view.lineStart(0) + view.lineText(0).size());
  int start = -1;
  int end = -1;
  EXPECT_EQ(text->textAtOffset(lineEnd - 1, QAccessible::WordBoundary, &start, &end),
            QStringLiteral("beta"));
  text->textAfterOffset(lineEnd - 1, QAccessible::WordBoundary, &start, &end);
  EXPECT_EQ(start, view.lineStart(1));
  EXPECT_EQ(text->textBeforeOffset(int(view.lineStart(1)), QAccessible::WordBoundary, &start, &end),
            QStringLiteral("beta"));
  text->setCursorPosition(lineEnd - 1);
  EXPECT_EQ(text->textAtOffset(-2, QAccessible::LineBoundary, &start, &end), view.lineText(0));
}

}  // namespace
}  // namespace network_test
