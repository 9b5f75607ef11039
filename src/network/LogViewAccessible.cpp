/*
 * Answers a screen reader's questions about the log box by asking the view at each call. Offsets
 * run through the whole text, or through the placeholder while the log has no lines; in that state
 * requests to select, move the caret or find a point do nothing. The at, before and after queries
 * all go through unitAt, the last two by finding the unit at the offset and asking again just
 * outside it. Selection and caret requests change the view's own, so the user sees them too.
 */
#include "network/LogViewAccessible.h"

#include "network/LogView.h"
#include "ui/access/TextUnits.h"

#include <algorithm>

LogViewAccessible::LogViewAccessible(LogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

QAccessibleInterface* LogViewAccessible::make(QObject* object) {
  auto* view = qobject_cast<LogView*>(object);
  return view ? new LogViewAccessible(view) : nullptr;
}

LogView* LogViewAccessible::view() const {
  return static_cast<LogView*>(widget());
}

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast comes before the conversion to void*: the text interface is a second base, whose
  // address can differ from that of this object.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogViewAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  state.multiLine = true;
  state.selectableText = true;
  return state;
}

bool LogViewAccessible::showsPlaceholder() const {
  return view()->lineCount() == 0;
}

int LogViewAccessible::characterCount() const {
  if (showsPlaceholder()) return int(view()->placeholderText().size());
  return int(view()->characterCount());
}

QString LogViewAccessible::text(int startOffset, int endOffset) const {
  const int count = characterCount();
  startOffset = std::clamp(startOffset, 0, count);
  // A negative end means the end of the text: with 10 characters, (4, -1) gives the last 6. An end
  // before the start gives an empty string.
  endOffset = endOffset < 0 ? count : std::clamp(endOffset, startOffset, count);
  if (showsPlaceholder())
    return view()->placeholderText().mid(startOffset, endOffset - startOffset);
  return view()->textBetween(startOffset, endOffset);
}

LogViewAccessible::Line LogViewAccessible::lineAt(int offset) const {
  if (showsPlaceholder()) return {0, view()->placeholderText()};
  // The offset just past the text has no character, so the one before it picks the line: in
  // "ab\ncd", 5 is looked up as 4. Callers make sure that the text is not empty.
  const qsizetype shown = view()->placeAt(std::min(offset, characterCount() - 1)).line;
  return {int(view()->lineStart(shown)), view()->lineText(shown)};
}

// Finds the unit that holds an offset and its bounds in the whole text; both bounds stay -1 when
// there is none. Units are sought within one log line, so a word or sentence never runs across a
// separator. In "ab\ncd" the lines are 0 to 2 and 3 to 5, and the character at 2 is the "\n".
QString LogViewAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundaryType,
                                  int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  const int count = characterCount();
  offset = TextUnits::resolve(offset, count, cursorPosition());
  if (offset < 0 || count == 0) return {};
  if (boundaryType == QAccessible::NoBoundary) {
    *startOffset = 0;
    *endOffset = count;
    return text(0, count);
  }
  const Line line = lineAt(offset);
  const int lineEnd = line.start + int(line.text.size());
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    *startOffset = line.start;
    *endOffset = lineEnd;
    return line.text;
  }
  if (boundaryType == QAccessible::CharBoundary && offset >= lineEnd) {
    // Between two log lines the character is their separator.
    if (offset >= count) return {};
    *startOffset = offset;
    *endOffset = offset + 1;
    return QStringLiteral("\n");
  }
  // A word or a sentence at a line's end is its last one; an empty line
  // holds an empty one.
  const TextUnits::Span span = TextUnits::find(
      line.text, TextUnits::Side::at, std::min(offset, lineEnd) - line.start, boundaryType);
  *startOffset = line.start + std::max(0, span.start);
  *endOffset = line.start + std::max(0, span.end);
  // The bounds are offsets in the whole text by now, so the line's start is taken off again to cut
  // from the line.
  return line.text.mid(*startOffset - line.start, *endOffset - *startOffset);
}

QString LogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  return unitAt(offset, boundaryType, startOffset, endOffset);
}

// The separator after a line belongs to it: the unit before a line's first
// is the last of the line above, and after a line's last unit (but its last
// character, the separator) comes the line below.
QString LogViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  int start = -1;
  int end = -1;
  unitAt(offset, boundaryType, &start, &end);
  // No character stands at the end; the one before it is the last.
  if (start < 0 && boundaryType == QAccessible::CharBoundary)
    start = TextUnits::resolve(offset, characterCount(), cursorPosition());
  // Nothing precedes a unit that starts at 0, which also covers the whole text asked for as one
  // unit.
  if (start <= 0) {
    *startOffset = *endOffset = -1;
    return {};
  }
  // In "ab\ncd" the line at 4 starts at 3, so the query goes to 2, the separator, and finds "ab".
  return unitAt(start - 1, boundaryType, startOffset, endOffset);
}

QString LogViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
  int start = -1;
  int end = -1;
  unitAt(offset, boundaryType, &start, &end);
  const int count = characterCount();
  if (end < 0 || end >= count || boundaryType == QAccessible::NoBoundary) {
    *startOffset = *endOffset = -1;
    return {};
  }
  // The line is looked up from the unit's start, because the offset passed in may have been
  // resolved to another one.
  const Line line = lineAt(start);
  const bool endsLine = end == line.start + int(line.text.size());
  // Steps over the separator, except by character. In "ab\ncd" the line at 1 ends at 2, so the
  // next is sought at 3; after the character "b" it is sought at 2, the separator itself.
  const int after = endsLine && boundaryType != QAccessible::CharBoundary ? end + 1 : end;
  if (after >= count) {
    *startOffset = *endOffset = -1;
    return {};
  }
  return unitAt(after, boundaryType, startOffset, endOffset);
}

void LogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // The anchor lies after the caret when the selection was made backwards, so the two are put in
  // order below.
  if (selectionIndex != 0 || !view()->hasSelection()) return;
  *startOffset = int(std::min(view()->anchorOffset(), view()->cursorOffset()));
  *endOffset = int(std::max(view()->anchorOffset(), view()->cursorOffset()));
}

int LogViewAccessible::selectionCount() const {
  return view()->hasSelection() ? 1 : 0;
}

void LogViewAccessible::addSelection(int startOffset, int endOffset) {
  // The view has a single selection, so adding one replaces it.
  setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  // Dropping the selection leaves the caret where it is and brings the anchor to it.
  view()->select(view()->cursorOffset(), view()->cursorOffset());
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0 || showsPlaceholder()) return;
  // The start becomes the anchor and the end the caret.
  view()->select(startOffset, endOffset);
}

int LogViewAccessible::cursorPosition() const {
  return showsPlaceholder() ? 0 : int(view()->cursorOffset());
}

void LogViewAccessible::setCursorPosition(int position) {
  if (showsPlaceholder()) return;
  view()->select(position, position);
  view()->ensureCaretVisible();
}

QRect LogViewAccessible::characterRect(int offset) const {
  if (showsPlaceholder()) return {};
  const QRect rect = view()->characterRect(offset);
  // An out of sight character keeps its empty rectangle instead of getting a screen position.
  if (rect.isEmpty()) return {};
  return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const {
  if (showsPlaceholder()) return -1;
  return int(view()->offsetAt(view()->viewport()->mapFromGlobal(point)));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  if (showsPlaceholder()) return;
  // The substring is selected as well, and the scroll comes last so that its first line ends up in
  // sight.
  setSelection(0, startIndex, endIndex);
  view()->ensureVisible(startIndex);
}

QString LogViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // The whole text is one run without attributes: a reader that joins runs
  // to find a line's extent gets all of it, its last character too.
  const int count = characterCount();
  // The offset just past the last character is accepted too, as a caret can stand there.
  if (offset < 0 || offset > count) {
    *startOffset = *endOffset = -1;
    return {};
  }
  *startOffset = 0;
  *endOffset = count;
  return {};
}
