/*
 * Shows the log as a read-only text view that lays out only the lines it needs. Data enters
 * through apply(), which puts in the patched lines, carries caret, selection and scroll position
 * over and tells a screen reader. Inside, a position is a line and a column; select(), offsetAt()
 * and the reader's events use character offsets into the whole log. starts_ converts between the
 * two and must be recounted whenever lines_ changes. The view's position is top_, its first line,
 * and shift_, the pixels of that line above the edge; scrollTo() bounds both.
 */
#include "network/LogView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/rows/Forms.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

QFont monospaced() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  // A monospaced font has no kerning or ligatures to apply to the log's
  // Latin and CJK text: Qt then measures its glyphs without shaping them,
  // which is most of what laying out a long line at a new width costs. A
  // line with a flag or a combining mark is shaped all the same (layoutOf).
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// Whether a text shows right only when shaped: a flag is a pair of regional
// indicators that the emoji font joins into one glyph, and a letter with a
// combining mark, an emoji with its variation selector, keycap or joiner
// are one glyph or placed together only by shaping. Unshaped, a flag shows
// as its two letters. Texts below U+0300 never do, which is most log lines.
bool needsShaping(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x300) continue;
    // Flags and most emoji lie above U+FFFF and are stored as surrogates, variation selectors and
    // the keycap sign count as marks, and U+200D is the joiner. Common CJK text has none of these
    // and stays unshaped.
    if (c.isSurrogate() || c.isMark() || c.unicode() == 0x200D) return true;
  }
  return false;
}

// Lines laid out and kept at once, at most: a few screens of them.
constexpr qsizetype kKeptLayouts = 512;
// The most text a change tells a screen reader in its event.
constexpr qsizetype kToldCharacters = 64 * 1024;

// Wraps one text at the given width and stacks its rows from y 0, so that row positions are
// relative to the top of the log line. The caller owns the result.
QTextLayout* laidOut(const QString& text, const QFont& font, int width) {
  auto* layout = new QTextLayout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  // Without this the layout drops most of its shaping data after endLayout() and has to work it
  // out again for drawing.
  layout->setCacheEnabled(true);
  layout->beginLayout();
  qreal y = 0;
  for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
    // A viewport may have no width before it is first shown; the row still gets one pixel.
    row.setLineWidth(std::max(1, width));
    row.setPosition({0, y});
    y += row.height();
  }
  layout->endLayout();
  return layout;
}

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setFont(monospaced());
  setFocusPolicy(Qt::StrongFocus);
  // Rows wrap at the viewport's width, so there is nothing to scroll sideways.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::IBeamCursor);
  ThinScrollBar::install(this);
  Forms::hiddenScrollBackground(this);
  // The bar counts log lines, not pixels (see syncBar).
  verticalScrollBar()->setSingleStep(1);
  followTheme();
  connect(&blink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    viewport()->update(caretRect().adjusted(-1, -1, 1, 1));
  });
}

LogView::~LogView() {
  // Thousands of lines are freed off the main thread.
  releaseOffMain(std::move(lines_));
  releaseOffMain(std::move(ids_));
}

QColor LogView::colorOf(LogPatch::Level level) {
  switch (level) {
    case LogPatch::Level::error:
      return Theme::danger();
    case LogPatch::Level::warning:
      return Theme::warning();
    case LogPatch::Level::info:
      break;
  }
  return Theme::text();
}

// --- Lines ------------------------------------------------------------------------------

LogView::Place LogView::moved(Place place, const LogPatch& patch) {
  place.line -= patch.dropFront;
  if (place.line < 0) return {};
  if (place.line < patch.from) return place;
  if (place.line < patch.from + patch.removeCount) return {patch.from, 0};
  place.line += patch.inserted.size() - patch.removeCount;
  return place;
}

// The patch must have been made against the lines now held, since its positions are used as they
// are. The order of steps matters: the caret's place at the end and the dropped characters are
// worked out from the old lines, and starts_ is recounted after each change before offsets are
// read from it again.
void LogView::apply(LogPatch patch) {
  if (patch.changesNothing()) return;
  ++version_;
  // A view that shows the newest line follows the new ones; a reader who
  // scrolled back keeps the lines in view.
  const bool follow = following_;
  // A caret at the end of a followed log stays at its end.
  const bool caretAtEnd = follow && !hasSelection() && cursor_ == endPlace();
  // The start of the first line that stays equals the dropped characters with their separators:
  // after a first line of 3 characters it is 4. When every line goes, there is no separator behind
  // the last one and the plain count is used.
  const qsizetype droppedCharacters =
      patch.dropFront > 0
          ? (patch.dropFront < lines_.size() ? starts_[patch.dropFront] : characterCount())
          : 0;
  anchor_ = moved(anchor_, patch);
  cursor_ = moved(cursor_, patch);
  // The pixel shift measured a line that is gone; the line that takes its place is shown from its
  // top.
  if (top_ < patch.dropFront) shift_ = 0;
  top_ = std::max<qsizetype>(0, top_ - patch.dropFront);
  if (top_ >= patch.from && top_ < patch.from + patch.removeCount) shift_ = 0;
  // A run replaced above the view moves top_ by the difference, so the same line stays on top:
  // with top_ 40, two lines removed and five inserted further up give 43.
  if (top_ >= patch.from + patch.removeCount) top_ += patch.inserted.size() - patch.removeCount;

  // The lines kept shift in the list; a list emptied at its front only
  // moves its start.
  lines_.remove(0, patch.dropFront);
  // The run's bounds below are read from starts_, which must fit the shortened list by then.
  if (patch.dropFront > 0) recountStarts();
  const qsizetype from = patch.from;
  const qsizetype runStart = from < lines_.size() ? starts_[from] : characterCount();
  const qsizetype runEnd = from + patch.removeCount < lines_.size()
                               ? starts_[from + patch.removeCount]
                               : characterCount();
  // The text of the run goes with the separator after it, or before it when
  // it ends the log.
  if (droppedCharacters > 0) tellReader(0, droppedCharacters, 0, 0);
  // Counted now, because the list is moved away below and its size is needed after that.
  const qsizetype added = patch.inserted.size();
  // The whole log is replaced, or an empty one is filled: the lists change places and no line has
  // to shift.
  if (from == 0 && patch.removeCount == lines_.size()) {
    releaseOffMain(std::exchange(lines_, std::move(patch.inserted)));
  } else {
    lines_.remove(from, patch.removeCount);
    // One insertion opens the gap for all new lines, so the lines behind it shift once and not
    // once for each new line.
    lines_.insert(from, added, LogPatch::Entry{});
    for (qsizetype i = 0; i < added; ++i) lines_[from + i] = std::move(patch.inserted[i]);
    releaseOffMain(std::move(patch.inserted));
  }
  releaseOffMain(std::exchange(ids_, std::move(patch.ids)));
  recountStarts();
  // Layouts are kept by line number, and the numbers now stand for other lines.
  forgetLayouts();
  if (runEnd > runStart || added > 0) tellReader(runStart, runEnd - runStart, from, from + added);

  // moved() keeps columns and may name a line just past a log that became shorter.
  anchor_ = clamped(anchor_);
  cursor_ = clamped(cursor_);
  if (caretAtEnd) {
    anchor_ = cursor_ = endPlace();
    cursorAtRowEnd_ = false;
  }
  if (follow) {
    scrollToEnd();
  } else {
    // Needed even when the position did not change: the bar's range and the furthest position
    // allowed depend on the new lines.
    scrollTo(top_, shift_);
  }
}

// Counts one separator after each line. Lines of 3, 0 and 5 characters start at 0, 4 and 5, and
// characterCount(), which leaves out a separator behind the last line, gives 10.
void LogView::recountStarts() {
  starts_.resize(lines_.size());
  qsizetype at = 0;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    starts_[i] = at;
    at += lines_[i].text.size() + 1;
  }
}

// Sends the removal before the insertion, both at the same offset. That offset counts characters,
// while insertedFrom and insertedTo are line numbers, and an equal pair means that nothing was
// inserted. The inserted text is read from lines_, so the new lines and starts_ must be in place
// before the call.
void LogView::tellReader(qsizetype at, qsizetype removedCharacters, qsizetype insertedFrom,
                         qsizetype insertedTo) {
  if (!Accessibility::listening()) return;
  // A change the size of a whole long log is not sent along: the reader
  // reads the text when it asks for it.
  if (removedCharacters > 0 && removedCharacters <= kToldCharacters) {
    // As Qt's own text views do: the length of what went, not its text.
    QAccessibleTextRemoveEvent event(this, int(at), QString(removedCharacters, QLatin1Char(' ')));
    Accessibility::send(event);
  }
  if (insertedTo <= insertedFrom) return;
  // For lines appended to a log that was not empty, the offset is the old character count, so the
  // text sent begins with the line break before the first new line.
  const qsizetype end = insertedTo < lines_.size() ? starts_[insertedTo] : characterCount();
  if (end - at > kToldCharacters) return;
  QAccessibleTextInsertEvent event(this, int(at), textBetween(at, end));
  Accessibility::send(event);
}

QString LogView::lineText(qsizetype line) const {
  return line >= 0 && line < lines_.size() ? lines_[line].text : QString();
}

QColor LogView::lineColor(qsizetype line) const {
  return line >= 0 && line < lines_.size() ? colorOf(lines_[line].level) : QColor();
}

qsizetype LogView::characterCount() const {
  return lines_.isEmpty() ? 0 : starts_.last() + lines_.last().text.size();
}

LogView::Place LogView::placeAt(qsizetype offset) const {
  if (lines_.isEmpty() || offset <= 0) return {};
  const auto after = std::upper_bound(starts_.cbegin(), starts_.cend(), offset);
  const qsizetype line = std::distance(starts_.cbegin(), after) - 1;
  return clamped({line, offset - starts_[line]});
}

qsizetype LogView::offsetOf(Place place) const {
  if (lines_.isEmpty()) return 0;
  place = clamped(place);
  return starts_[place.line] + place.column;
}

// Bounds the line first and then the column within that line. An empty log gives the default
// place, which names no existing line, so a caller that goes on to read lines_ has to rule out an
// empty log itself.
LogView::Place LogView::clamped(Place place) const {
  if (lines_.isEmpty()) return {};
  place.line = std::clamp<qsizetype>(place.line, 0, lines_.size() - 1);
  place.column = std::clamp<qsizetype>(place.column, 0, lines_[place.line].text.size());
  return place;
}

// Bounds the range to the log; an end before the start counts as empty. One line break goes
// between lines, just as starts_ counts it, so the result has exactly as many characters as the
// bounded range.
QString LogView::textBetween(qsizetype from, qsizetype to) const {
  const qsizetype count = characterCount();
  from = std::clamp<qsizetype>(from, 0, count);
  to = std::clamp<qsizetype>(to, from, count);
  if (from == to) return {};
  const Place first = placeAt(from);
  const Place last = placeAt(to);
  if (first.line == last.line)
    return lines_[first.line].text.mid(first.column, last.column - first.column);
  QString text;
  text.reserve(to - from);
  text += QStringView(lines_[first.line].text).mid(first.column);
  for (qsizetype line = first.line + 1; line < last.line; ++line) {
    text += QLatin1Char('\n');
    text += lines_[line].text;
  }
  text += QLatin1Char('\n');
  text += QStringView(lines_[last.line].text).left(last.column);
  return text;
}

// --- Selection ------------------------------------------------------------------------------

void LogView::select(qsizetype anchor, qsizetype cursor) {
  // The places from before are kept for caretChanged(), which compares them with the new ones to
  // decide what a screen reader hears.
  const Place anchorBefore = anchor_;
  const Place cursorBefore = cursor_;
  anchor_ = placeAt(anchor);
  cursor_ = placeAt(cursor);
  cursorAtRowEnd_ = false;
  // Below 0, goalX_ holds no position, and the next vertical move measures the caret's own x.
  goalX_ = -1;
  caretChanged(anchorBefore, cursorBefore);
}

QString LogView::selectedText() const {
  QString text = textBetween(std::min(anchorOffset(), cursorOffset()),
                             std::max(anchorOffset(), cursorOffset()));
  // The breaks inside a core's line are line breaks where the text is pasted.
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void LogView::copy() {
  // Without a selection the clipboard keeps what it holds.
  if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void LogView::selectAll() {
  const Place anchorBefore = anchor_;
  const Place cursorBefore = cursor_;
  anchor_ = {};
  cursor_ = endPlace();
  cursorAtRowEnd_ = false;
  goalX_ = -1;
  caretChanged(anchorBefore, cursorBefore);
}

// --- Caret ------------------------------------------------------------------------------------

LogView::Place LogView::endPlace() const {
  // The largest column is cut to the last line's length by clamped(), which also takes care of the
  // line number -1 of an empty log.
  return clamped({lines_.size() - 1, std::numeric_limits<qsizetype>::max()});
}

// Gives the move a key stands for and whether it extends the selection, or nothing for other keys.
// event() and keyPressEvent() both ask here, so the caret keys kept from shortcuts are those the
// log handles.
std::optional<std::pair<LogView::Move, bool>> LogView::moveOf(const QKeyEvent* event) {
  struct Binding {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey extend;
    Move to;
  };
  // The platform's own keys for a text box, as Qt's text views read them.
  static const Binding bindings[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Move::previousCharacter},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::nextCharacter},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::previousWord},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::nextWord},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::previousRow},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::nextRow},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::previousPage},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::nextPage},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::rowStart},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::rowEnd},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Move::logStart},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::logEnd},
  };
  for (const Binding& binding : bindings) {
    if (event->matches(binding.move)) return std::pair{binding.to, false};
    if (event->matches(binding.extend)) return std::pair{binding.to, true};
  }
  return std::nullopt;
}

LogView::Place LogView::previousCharacter(Place place) const {
  // The line break counts as one character: from a line's start the caret goes to the end of the
  // line before. This and the next three functions read lines_ without a check; moveCaret() has
  // ruled out an empty log.
  if (place.column == 0)
    return place.line == 0 ? place : Place{place.line - 1, lines_[place.line - 1].text.size()};
  // A user-perceived character: an emoji or a letter with its marks at once.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lines_[place.line].text);
  finder.setPosition(place.column);
  return {place.line, std::max<qsizetype>(0, finder.toPreviousBoundary())};
}

LogView::Place LogView::nextCharacter(Place place) const {
  const QString& text = lines_[place.line].text;
  if (place.column >= text.size())
    return place.line + 1 < lines_.size() ? Place{place.line + 1, 0} : place;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(place.column);
  const qsizetype next = finder.toNextBoundary();
  // A negative result means that no boundary follows, and the caret goes to the line's end.
  return {place.line, next < 0 ? text.size() : next};
}

namespace {

// Word boundaries also fall at the end of a word, before a space. Only a boundary that starts an
// item is a stop for the word moves.
bool startsWord(const QTextBoundaryFinder& finder) {
  return finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
}

}  // namespace

LogView::Place LogView::previousWord(Place place) const {
  // From a line's start, the last word of the line before.
  if (place.column == 0) {
    if (place.line == 0) return place;
    place = {place.line - 1, lines_[place.line - 1].text.size()};
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, lines_[place.line].text);
  finder.setPosition(place.column);
  // The finder moves in the loop's condition. In "foo bar", column 7 goes to 4; from 4 the
  // boundary at 3 only ends a word and is passed, so the caret goes to 0.
  while (finder.toPreviousBoundary() > 0 && !startsWord(finder)) {
  }
  return {place.line, std::max<qsizetype>(0, finder.position())};
}

LogView::Place LogView::nextWord(Place place) const {
  const QString& text = lines_[place.line].text;
  if (place.column >= text.size())
    return place.line + 1 < lines_.size() ? Place{place.line + 1, 0} : place;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
  finder.setPosition(place.column);
  // Goes to the start of the next word, not the end of this one: in "foo bar", column 0 passes 3
  // and stops at 4. If no word follows, it stops at the line's end, and the next move goes on to
  // the line below.
  qsizetype at = finder.toNextBoundary();
  while (at >= 0 && at < text.size() && !startsWord(finder)) at = finder.toNextBoundary();
  return {place.line, at < 0 ? text.size() : at};
}

// A column where the text wraps is both the end of one row and the start of the next, and rowEnd
// tells which is meant. With rows starting at 0 and 80, column 80 is in row 1, or in row 0 when
// rowEnd is set.
int LogView::rowOf(Place place, bool rowEnd) const {
  const std::shared_ptr<QTextLayout> layout = layoutOf(place.line);
  for (int r = layout->lineCount() - 1; r > 0; --r) {
    const int start = layout->lineAt(r).textStart();
    if (place.column > start || (place.column == start && !rowEnd)) return r;
  }
  return 0;
}

qreal LogView::caretX() const {
  const std::shared_ptr<QTextLayout> layout = layoutOf(cursor_.line);
  const QTextLine row = layout->lineAt(rowOf(cursor_, cursorAtRowEnd_));
  return row.isValid() ? row.cursorToX(int(cursor_.column)) : 0;
}

// Turns an x within a row into a column and sets rowEnd when that column would otherwise be drawn
// at the start of the next row. A line's last row never sets it.
LogView::Place LogView::placeInRow(qsizetype line, int row, qreal x, bool& rowEnd) const {
  const std::shared_ptr<QTextLayout> layout = layoutOf(line);
  rowEnd = false;
  const QTextLine shown = layout->lineAt(row);
  if (!shown.isValid()) return {line, 0};
  const qsizetype column = shown.xToCursor(x);
  // The end of a wrapped row is the next row's start: the caret stays here.
  rowEnd = row + 1 < layout->lineCount() && column >= shown.textStart() + shown.textLength();
  return {line, column};
}

// Passes from a line's first row to the last row of the line before, and from the log's first row
// to the log's start. goalX_ must be set before this call and before rowBelow(), which does the
// same downwards.
LogView::Place LogView::rowAbove(Place place, bool& rowEnd) const {
  const int row = rowOf(place, rowEnd);
  if (row > 0) return placeInRow(place.line, row - 1, goalX_, rowEnd);
  rowEnd = false;
  if (place.line == 0) return {};
  return placeInRow(place.line - 1, layoutOf(place.line - 1)->lineCount() - 1, goalX_, rowEnd);
}

LogView::Place LogView::rowBelow(Place place, bool& rowEnd) const {
  const int row = rowOf(place, rowEnd);
  if (row + 1 < layoutOf(place.line)->lineCount())
    return placeInRow(place.line, row + 1, goalX_, rowEnd);
  rowEnd = false;
  if (place.line + 1 >= lines_.size()) return endPlace();
  return placeInRow(place.line + 1, 0, goalX_, rowEnd);
}

void LogView::moveCaret(Move move, bool extend) {
  if (lines_.isEmpty()) return;
  // Without Shift, a horizontal move out of a selection lands on its side.
  if (!extend && hasSelection() &&
      (move == Move::previousCharacter || move == Move::nextCharacter)) {
    setCaret(
        move == Move::previousCharacter ? std::min(anchor_, cursor_) : std::max(anchor_, cursor_),
        false);
    ensureCaretVisible();
    return;
  }
  const bool vertical = move == Move::previousRow || move == Move::nextRow ||
                        move == Move::previousPage || move == Move::nextPage;
  // The x is measured at the first of a series of vertical moves and kept through it, so that a
  // short row on the way does not pull the caret to the left for good. setCaret() clears goalX_,
  // hence the copy that is put back afterwards.
  if (vertical && goalX_ < 0) goalX_ = caretX();
  const qreal goal = goalX_;
  bool rowEnd = cursorAtRowEnd_;
  const Place to = caretTarget(move, rowEnd);
  setCaret(to, extend, rowEnd);
  if (vertical) goalX_ = goal;
  ensureCaretVisible();
}

// Finds where a move leads and leaves the caret to moveCaret(); a page move, however, already
// scrolls the view here. rowEnd comes in as the caret's present side of a wrap and goes out as the
// new one.
LogView::Place LogView::caretTarget(Move move, bool& rowEnd) {
  switch (move) {
    case Move::previousRow:
      return rowAbove(cursor_, rowEnd);
    case Move::nextRow:
      return rowBelow(cursor_, rowEnd);
    case Move::previousPage:
    case Move::nextPage:
      return pageFrom(cursor_, move == Move::nextPage, rowEnd);
    case Move::rowEnd: {
      const std::shared_ptr<QTextLayout> layout = layoutOf(cursor_.line);
      const int r = rowOf(cursor_, rowEnd);
      const QTextLine shown = layout->lineAt(r);
      // The end of a wrapped row has the same column as the start of the next, so only this flag
      // keeps the caret on the row it was on. The last row has no such double.
      rowEnd = r + 1 < layout->lineCount();
      return {cursor_.line, shown.textStart() + shown.textLength()};
    }
    default:
      break;
  }
  // The other moves never leave the caret drawn at a wrapped row's end.
  const bool atRowEnd = std::exchange(rowEnd, false);
  switch (move) {
    case Move::previousCharacter:
      return previousCharacter(cursor_);
    case Move::nextCharacter:
      return nextCharacter(cursor_);
    case Move::previousWord:
      return previousWord(cursor_);
    case Move::nextWord:
      return nextWord(cursor_);
    case Move::rowStart:
      // Uses the flag from before it was cleared: a caret drawn at a row's end goes to the start
      // of that row, not of the next one.
      return {cursor_.line, layoutOf(cursor_.line)->lineAt(rowOf(cursor_, atRowEnd)).textStart()};
    case Move::logEnd:
      return endPlace();
    default:
      return {};  // the log's start
  }
}

LogView::Place LogView::pageFrom(Place place, bool down, bool& rowEnd) {
  // The view turns a page and the caret a page of rows with it.
  const qreal row = fontMetrics().height() + kLineSpacing;
  // One row of the old page stays in view, and a very low view still moves by a row. With rows of
  // 20 pixels and a height of 400, the page is 380 pixels and the caret goes 19 rows.
  const qreal page = std::max<qreal>(row, viewport()->height() - row);
  scrollByPixels(down ? page : -page);
  for (int i = std::max(1, int(page / row)); i > 0; --i) {
    bool atEnd = rowEnd;
    const Place next = down ? rowBelow(place, atEnd) : rowAbove(place, atEnd);
    // Once the log's start or end is reached, a further step changes nothing.
    if (next == place && atEnd == rowEnd) break;
    place = next;
    rowEnd = atEnd;
  }
  return place;
}

// Without extend the anchor goes along with the caret, which ends the selection.
void LogView::setCaret(Place place, bool extend, bool rowEnd) {
  const Place anchorBefore = anchor_;
  const Place cursorBefore = cursor_;
  cursor_ = clamped(place);
  if (!extend) anchor_ = cursor_;
  cursorAtRowEnd_ = rowEnd;
  goalX_ = -1;
  caretChanged(anchorBefore, cursorBefore);
}

// Called after anchor_ and cursor_ are set, with their former values. The lambda gives every empty
// selection the same pair, so a caret that moves without a selection sends the cursor event alone.
// It also sorts the two ends, so swapping them is no change of selection.
void LogView::caretChanged(Place anchorBefore, Place cursorBefore) {
  restartBlink();
  viewport()->update();
  if (!Accessibility::listening()) return;
  const auto range = [](Place a, Place b) {
    return a == b ? std::pair<Place, Place>{} : std::pair{std::min(a, b), std::max(a, b)};
  };
  if (range(anchorBefore, cursorBefore) != range(anchor_, cursor_)) {
    const qsizetype from = std::min(anchorOffset(), cursorOffset());
    const qsizetype to = std::max(anchorOffset(), cursorOffset());
    QAccessibleTextSelectionEvent event(this, int(from), int(to));
    event.setCursorPosition(int(cursorOffset()));
    Accessibility::send(event);
  }
  if (cursorBefore != cursor_) {
    QAccessibleTextCursorEvent event(this, int(cursorOffset()));
    Accessibility::send(event);
  }
}

void LogView::restartBlink() {
  // Shown at once on each call, so that the caret does not blink away while it is being moved.
  caretShown_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // A flash time of 0 asks for a steady caret; an unfocused box has none.
  if (hasFocus() && flash > 0) {
    // The flash time covers one full turn of on and off: 1000 ms flips the caret every 500.
    blink_.start(flash / 2);
  } else {
    blink_.stop();
  }
}

// Empty without focus, without lines or with the caret's line out of view; painting it then fills
// nothing.
QRect LogView::caretRect() const {
  if (!hasFocus() || lines_.isEmpty()) return {};
  const QRectF line = lineRect(cursor_.line);
  if (line.isEmpty()) return {};
  const std::shared_ptr<QTextLayout> layout = layoutOf(cursor_.line);
  const QTextLine row = layout->lineAt(rowOf(cursor_, cursorAtRowEnd_));
  if (!row.isValid()) return {};
  // After a row that fills the whole width, the caret would stand just outside the viewport.
  const qreal x = std::min<qreal>(row.cursorToX(int(cursor_.column)), viewport()->width() - 1);
  return QRect(int(x), int(line.top() + row.y()), 1, int(std::ceil(row.height())));
}

// Scrolls only as far as the caret's row needs: a row above the view goes to its top edge, one
// below it to its bottom edge. It goes by rows because a wrapped line can be taller than the view.
void LogView::ensureCaretVisible() {
  if (lines_.isEmpty()) return;
  const std::shared_ptr<QTextLayout> layout = layoutOf(cursor_.line);
  const QTextLine row = layout->lineAt(rowOf(cursor_, cursorAtRowEnd_));
  const qreal rowTop = row.isValid() ? row.y() : 0;
  const qreal rowBottom = row.isValid() ? row.y() + row.height() : heightOf(cursor_.line);
  if (cursor_.line < top_ || (cursor_.line == top_ && rowTop < shift_)) {
    scrollTo(cursor_.line, rowTop);
    return;
  }
  // How far down the caret's line starts, counted over the lines in sight.
  const qreal height = viewport()->height();
  qreal y = -shift_;
  // Stops once the view is filled, so a caret far below does not cause all the lines in between to
  // be laid out.
  for (qsizetype i = top_; i < cursor_.line && y < height; ++i) y += heightOf(i) + kLineSpacing;
  if (y < height && y + rowBottom <= height) return;
  scrollToBottomAt(cursor_.line, rowBottom);
}

// The bottom passed in is measured from the top of the line, so that a row in the middle of a
// wrapped line can be the last one in view.
void LogView::scrollToBottomAt(qsizetype line, qreal bottom) {
  // The lines above fill the view from its top down to the line's part.
  const qreal above = viewport()->height() - bottom;
  if (above <= 0) {
    scrollTo(line, -above);
    return;
  }
  qreal sum = 0;
  for (qsizetype i = line - 1; i >= 0; --i) {
    sum += heightOf(i) + kLineSpacing;
    if (sum >= above) {
      // What the lines have too much goes over the top edge. In a view 100 high with bottom at 20,
      // 80 pixels are to be filled; lines taking 30 each reach 90 at the third, which is shown
      // with a shift of 10.
      scrollTo(i, sum - above);
      return;
    }
  }
  // The lines above do not fill the view, so it starts at the top of the log.
  scrollTo(0, 0);
}

// --- Geometry ---------------------------------------------------------------------------------

std::shared_ptr<QTextLayout> LogView::layoutOf(qsizetype line) const {
  // The line must exist. The pointer is shared because a later call may empty layouts_: a layout
  // that a caller still holds then stays valid.
  const int width = viewport()->width();
  if (width != layoutWidth_) {
    layouts_.clear();
    layoutWidth_ = width;
  }
  if (const auto found = layouts_.constFind(line); found != layouts_.cend()) return *found;
  // The store is emptied as a whole when full; lines still in view are laid out again when they
  // are next asked for.
  if (layouts_.size() >= kKeptLayouts) layouts_.clear();
  const QString& text = lines_[line].text;
  QFont shown = font();
  // Shaping is turned on in this copy of the font, for this line alone.
  if (needsShaping(text))
    shown.setStyleStrategy(QFont::StyleStrategy(shown.styleStrategy() & ~QFont::PreferNoShaping));
  std::shared_ptr<QTextLayout> layout(laidOut(text, shown, width));
  ++laidOut_;
  layouts_.insert(line, layout);
  return layout;
}

qreal LogView::heightOf(qsizetype line) const {
  return std::max<qreal>(layoutOf(line)->boundingRect().height(), fontMetrics().height());
}

void LogView::forgetLayouts() {
  layouts_.clear();
}

// Empty for a line out of view. No heights are stored for the whole log, so the y is summed from
// top_ down, and the sum ends at the bottom edge: the cost depends on the view, not on the log's
// length.
QRectF LogView::lineRect(qsizetype line) const {
  if (line < top_ || line >= lines_.size()) return {};
  qreal y = -shift_;
  for (qsizetype i = top_; i < line; ++i) {
    y += heightOf(i) + kLineSpacing;
    if (y >= viewport()->height()) return {};
  }
  return QRectF(0, y, viewport()->width(), heightOf(line));
}

// Also gives a place for points outside the view, which dragging needs: above it the start of the
// top line, below the last line the log's end.
LogView::Place LogView::placeAtPoint(const QPoint& point) const {
  if (lines_.isEmpty()) return {};
  if (point.y() < 0) return {top_, 0};
  qreal y = -shift_;
  for (qsizetype i = top_; i < lines_.size(); ++i) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(i);
    const qreal height = heightOf(i);
    // The spacing under a line counts as part of it, so no point falls between two lines.
    if (point.y() < y + height + kLineSpacing) {
      const qreal inside = std::clamp<qreal>(point.y() - y, 0, height - 1);
      for (int r = 0; r < layout->lineCount(); ++r) {
        const QTextLine row = layout->lineAt(r);
        // A point below the rows, in the spacing, takes the last row.
        if (inside < row.y() + row.height() || r == layout->lineCount() - 1)
          return {i, row.xToCursor(point.x())};
      }
      return {i, 0};
    }
    y += height + kLineSpacing;
    if (y > viewport()->height()) return {i, lines_[i].text.size()};
  }
  return clamped({lines_.size() - 1, std::numeric_limits<qsizetype>::max()});
}

// Unlike placeAtPoint(), gives -1 for a point outside the view and for an empty log.
qsizetype LogView::offsetAt(const QPoint& point) const {
  if (lines_.isEmpty() || !viewport()->rect().contains(point)) return -1;
  return offsetOf(placeAtPoint(point));
}

// An offset equal to the character count is accepted and stands for the place behind the last
// character. The width is that of an "x" and not of the character itself.
QRect LogView::characterRect(qsizetype offset) const {
  if (lines_.isEmpty() || offset < 0 || offset > characterCount()) return {};
  const Place place = placeAt(offset);
  const QRectF line = lineRect(place.line);
  if (line.isEmpty()) return {};
  const std::shared_ptr<QTextLayout> layout = layoutOf(place.line);
  const QTextLine row = layout->lineForTextPosition(int(place.column));
  if (!row.isValid()) return line.toRect();
  const qreal x = row.cursorToX(int(place.column));
  const int width = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x')));
  return QRect(int(x), int(line.top() + row.y()), width, int(std::ceil(row.height())));
}

// Puts the offset's line at the top of the view, unless the line is in view with its bottom
// already in sight.
void LogView::ensureVisible(qsizetype offset) {
  const qsizetype line = placeAt(offset).line;
  const QRectF rect = lineRect(line);
  if (!rect.isEmpty() && rect.bottom() <= viewport()->height()) return;
  scrollTo(line, 0);
}

// --- Scrolling --------------------------------------------------------------------------------

std::pair<qsizetype, qreal> LogView::endPosition() const {
  // Finds the position at which the last line ends at the view's bottom edge by adding heights
  // from the end, so about one screen of lines is laid out. Spacing aside, lines of 40 in a view
  // of 100 reach 120 at the third from the end, which gives that line with a shift of 20. A log
  // that does not fill the view gives its start.
  const qreal height = viewport()->height();
  qreal sum = 0;
  for (qsizetype i = lines_.size() - 1; i >= 0; --i) {
    sum += heightOf(i);
    if (sum >= height) return {i, sum - height};
    sum += kLineSpacing;
  }
  return {0, 0};
}

// Bounds a position to the range from the log's start to endPosition(), then brings following_ and
// the bar into line with it. A shift longer than its line is not carried over to the next one;
// scrollByPixels() does that before it calls.
void LogView::scrollTo(qsizetype top, qreal shift) {
  const auto [endLine, endShift] = endPosition();
  top = std::max<qsizetype>(0, top);
  shift = std::max<qreal>(0, shift);
  if (top > endLine || (top == endLine && shift > endShift)) {
    top = endLine;
    shift = endShift;
  }
  top_ = top;
  shift_ = shift;
  // Decides whether the next apply() goes along with new lines. The half pixel lets a position
  // that differs by rounding still count as the end.
  following_ = top == endLine && shift >= endShift - 0.5;
  syncBar();
  viewport()->update();
}

void LogView::scrollToEnd() {
  const auto [line, shift] = endPosition();
  scrollTo(line, shift);
}

void LogView::scrollByPixels(qreal dy) {
  if (lines_.isEmpty()) return;
  qsizetype top = top_;
  qreal shift = shift_ + dy;
  while (shift < 0 && top > 0) {
    --top;
    shift += heightOf(top) + kLineSpacing;
  }
  while (top < lines_.size() - 1 && shift >= heightOf(top) + kLineSpacing) {
    shift -= heightOf(top) + kLineSpacing;
    ++top;
  }
  scrollTo(top, shift);
}

// Brings the next row to the top edge, be it a wrapped row of the same line or the first row of
// the next. With rows at 0, 16 and 32 and a shift of 16, the top becomes 32.
void LogView::stepDown() {
  if (lines_.isEmpty()) return;
  const std::shared_ptr<QTextLayout> layout = layoutOf(top_);
  // The first row of the top line not wholly above the view.
  for (int r = 0; r + 1 < layout->lineCount(); ++r) {
    if (layout->lineAt(r).y() + layout->lineAt(r).height() > shift_ + 0.5) {
      scrollTo(top_, layout->lineAt(r + 1).y());
      return;
    }
  }
  scrollTo(top_ + 1, 0);
}

// The reverse of stepDown(): takes the last row that starts above the edge, so with rows at 0, 16
// and 32 a shift of 32 becomes 16. From a line's top it goes to the last row of the line before.
void LogView::stepUp() {
  if (shift_ > 0.5) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(top_);
    qreal row = 0;
    for (int r = 0; r < layout->lineCount() && layout->lineAt(r).y() < shift_ - 0.5; ++r)
      row = layout->lineAt(r).y();
    scrollTo(top_, row);
    return;
  }
  if (top_ == 0) return;
  const std::shared_ptr<QTextLayout> layout = layoutOf(top_ - 1);
  scrollTo(top_ - 1, layout->lineCount() > 0 ? layout->lineAt(layout->lineCount() - 1).y() : 0);
}

// The bar counts lines, because the height of the whole log is not known without laying all of it
// out. syncing_ holds back scrollContentsBy(), which Qt calls when the value changes here and
// which would set the shift to 0.
void LogView::syncBar() {
  QScrollBar* bar = verticalScrollBar();
  syncing_ = true;
  const qreal row = fontMetrics().height() + kLineSpacing;
  bar->setRange(0, int(endPosition().first));
  bar->setPageStep(std::max(1, int(viewport()->height() / row)));
  bar->setValue(int(top_));
  syncing_ = false;
}

void LogView::scrollContentsBy(int, int) {
  if (syncing_) return;
  // The bar moved by the user: its bottom is the log's end.
  const int value = verticalScrollBar()->value();
  if (value >= verticalScrollBar()->maximum()) {
    scrollToEnd();
  } else {
    // The bar knows line numbers only, so the line is shown from its top.
    scrollTo(value, 0);
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Row breaks and heights depend on the width, so the kept layouts have to go before a position
  // is worked out.
  forgetLayouts();
  // A view at its end stays there at any size.
  if (following_) {
    scrollToEnd();
  } else {
    scrollTo(top_, shift_);
  }
}

void LogView::wheelEvent(QWheelEvent* event) {
  const qreal row = fontMetrics().height() + kLineSpacing;
  const QPoint pixels = event->pixelDelta();
  // Pixel deltas, as touchpads send them, are used as they are. Otherwise 120 units, one notch of
  // a common wheel, make three rows. The sign turns because a positive delta scrolls towards the
  // start.
  const qreal dy = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() / 120.0 * 3 * row;
  scrollByPixels(dy);
  // Accepted at the log's ends too, so that the scrolling does not pass on to a parent.
  event->accept();
}

// --- Input ------------------------------------------------------------------------------------

bool LogView::event(QEvent* event) {
  // Qt sends this before it looks for a shortcut; when it is accepted, the key arrives as an
  // ordinary key press.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Copying, selecting and the caret's keys go to the log, not to a shortcut.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll) || moveOf(key)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void LogView::keyPressEvent(QKeyEvent* event) {
  // Keys of the number pad carry a modifier of their own, which would make the exact comparison
  // with Ctrl fail.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Up) {
    // Ctrl with Up or Down scrolls a row and leaves the caret where it is.
    stepUp();
  } else if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Down) {
    stepDown();
  } else if (const auto move = moveOf(event)) {
    moveCaret(move->first, move->second);
  } else {
    // The base class decides whether it takes the key, so accept() below must not be reached.
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void LogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartBlink();
  viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  blink_.stop();
  // The caret's rectangle is empty without focus, so this repaint removes it whichever phase the
  // blinking stopped in.
  viewport()->update();
}

void LogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // With Shift the anchor stays and the click extends the selection; otherwise both ends start
  // here, and a drag moves the caret alone.
  setCaret(placeAtPoint(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // Dragging past an edge brings the next lines in.
  const qreal row = fontMetrics().height() + kLineSpacing;
  // Scrolled before the place is looked up, so that the caret reaches the row just brought in.
  if (at.y() < 0) scrollByPixels(-row);
  if (at.y() > viewport()->height()) scrollByPixels(row);
  const Place place = placeAtPoint(at);
  if (place != cursor_ || cursorAtRowEnd_) setCaret(place, true);
}

void LogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Where the platform has a separate selection clipboard, as X11 does, a finished drag fills it
  // for pasting with the middle button.
  if (hasSelection() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || lines_.isEmpty()) return;
  // A double click selects the word under it.
  const Place place = placeAtPoint(event->position().toPoint());
  const QString& text = lines_[place.line].text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
  finder.setPosition(place.column);
  // In "foo bar" a click at column 5 goes back to 4 and, below, forward to 7. Column 4 is a
  // boundary already and stays.
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  const qsizetype from = std::max<qsizetype>(0, finder.position());
  finder.setPosition(place.column);
  const qsizetype next = finder.toNextBoundary();
  const Place anchorBefore = anchor_;
  const Place cursorBefore = cursor_;
  anchor_ = {place.line, from};
  cursor_ = {place.line, next < 0 ? text.size() : next};
  cursorAtRowEnd_ = false;
  goalX_ = -1;
  // Moves before the button is released must not drag the caret and replace the chosen word.
  dragging_ = false;
  caretChanged(anchorBefore, cursorBefore);
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<LogView> self(this);
  QAction* copying = menu->addAction(L::translate(QStringLiteral("复制")));
  // Set for the moment the menu opens; the log may change while it is open, and copy() checks for
  // a selection again.
  copying->setEnabled(hasSelection());
  connect(copying, &QAction::triggered, this, [self] {
    if (self) self->copy();
  });
  QAction* all = menu->addAction(L::translate(QStringLiteral("全选")));
  all->setEnabled(!lines_.isEmpty());
  connect(all, &QAction::triggered, this, [self] {
    if (self) self->selectAll();
  });
  // Returns at once and does not wait for a choice, so the menu deletes itself when it closes.
  menu->popup(event->globalPos());
}

void LogView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The kept layouts use the old font, and with the heights the furthest scroll position changes
    // too.
    forgetLayouts();
    scrollTo(top_, shift_);
  }
  QAbstractScrollArea::changeEvent(event);
}

// --- Painting ---------------------------------------------------------------------------------

void LogView::setPlaceholder(const QString& text) {
  if (text == placeholder_) return;
  const QString before = placeholder_;
  placeholder_ = text;
  viewport()->update();
  // An empty log reads as its placeholder (see LogViewAccessible): a reader
  // learns that the text changed.
  if (Accessibility::listening() && lines_.isEmpty()) {
    QAccessibleTextUpdateEvent event(this, 0, before, text);
    Accessibility::send(event);
  }
}

void LogView::followTheme() {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, Theme::text());
  pal.setColor(QPalette::PlaceholderText, Theme::secondary());
  pal.setColor(QPalette::Highlight, Theme::selection());
  pal.setColor(QPalette::HighlightedText, Theme::text());
  // Set only when a colour differs, since this runs at each paint and a new palette itself asks
  // for another one.
  if (pal != palette()) setPalette(pal);
}

void LogView::paintEvent(QPaintEvent*) {
  followTheme();
  QPainter painter(viewport());
  const int height = viewport()->height();
  if (lines_.isEmpty()) {
    if (placeholder_.isEmpty()) return;
    // Laid out for this paint alone: layouts_ holds log lines by their number, and the placeholder
    // has none.
    const std::unique_ptr<QTextLayout> layout(laidOut(placeholder_, font(), viewport()->width()));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    layout->draw(&painter, QPointF(0, 0));
    return;
  }
  const Place from = std::min(anchor_, cursor_);
  const Place to = std::max(anchor_, cursor_);
  QTextLayout::FormatRange chosen;
  chosen.format.setBackground(palette().color(QPalette::Highlight));
  chosen.format.setForeground(palette().color(QPalette::HighlightedText));
  qreal y = -shift_;
  // Starts at the top line and ends at the bottom edge, so a paint costs the same however long the
  // log is.
  for (qsizetype i = top_; i < lines_.size() && y < height; ++i) {
    const std::shared_ptr<QTextLayout> layout = layoutOf(i);
    QList<QTextLayout::FormatRange> selections;
    if (from != to && from.line <= i && i <= to.line) {
      chosen.start = i == from.line ? int(from.column) : 0;
      const int end = i == to.line ? int(to.column) : int(lines_[i].text.size());
      chosen.length = end - chosen.start;
      if (chosen.length > 0) selections.append(chosen);
    }
    painter.setPen(colorOf(lines_[i].level));
    layout->draw(&painter, QPointF(0, y), selections);
    y += heightOf(i) + kLineSpacing;
  }
  if (caretShown_) painter.fillRect(caretRect(), palette().color(QPalette::Text));
}
