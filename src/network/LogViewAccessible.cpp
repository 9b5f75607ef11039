#include "network/LogViewAccessible.h"

#include "network/LogView.h"

#include <QTextBoundaryFinder>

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
  endOffset = endOffset < 0 ? count : std::clamp(endOffset, startOffset, count);
  if (showsPlaceholder())
    return view()->placeholderText().mid(startOffset, endOffset - startOffset);
  return view()->textBetween(startOffset, endOffset);
}

QString LogViewAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundaryType,
                                  int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = -1;
  const int count = characterCount();
  if (offset < 0 || offset > count || count == 0) return {};
  if (boundaryType == QAccessible::NoBoundary) {
    *startOffset = 0;
    *endOffset = count;
    return text(0, count);
  }
  // The line (a log line, or the placeholder) holding offset.
  int lineStart = 0;
  QString line;
  if (showsPlaceholder()) {
    line = view()->placeholderText();
  } else {
    const qsizetype shown = view()->placeAt(std::min(offset, count - 1)).line;
    lineStart = int(view()->lineStart(shown));
    line = view()->lineText(shown);
  }
  if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
    *startOffset = lineStart;
    *endOffset = lineStart + int(line.size());
    return line;
  }
  if (boundaryType == QAccessible::CharBoundary)
    return characterAt(offset, lineStart, line, startOffset, endOffset);
  const int at = std::min(offset - lineStart, int(line.size()) - 1);
  const QTextBoundaryFinder::BoundaryType kind = boundaryType == QAccessible::WordBoundary
                                                     ? QTextBoundaryFinder::Word
                                                     : QTextBoundaryFinder::Sentence;
  QTextBoundaryFinder finder(kind, line);
  finder.setPosition(at);
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  const int from = std::max(0, int(finder.position()));
  finder.setPosition(at);
  const int to = finder.toNextBoundary() < 0 ? int(line.size()) : int(finder.position());
  *startOffset = lineStart + from;
  *endOffset = lineStart + to;
  return line.mid(from, to - from);
}

QString LogViewAccessible::characterAt(int offset, int lineStart, const QString& line,
                                       int* startOffset, int* endOffset) const {
  const int at = offset - lineStart;
  // Between two log lines the character is their separator.
  if (at >= line.size()) {
    if (offset >= characterCount()) return {};
    *startOffset = offset;
    *endOffset = offset + 1;
    return QStringLiteral("\n");
  }
  // A user-perceived character: an emoji or a letter with its marks whole.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
  finder.setPosition(at);
  if (!finder.isAtBoundary()) finder.toPreviousBoundary();
  const int from = std::max(0, int(finder.position()));
  const int to = finder.toNextBoundary() < 0 ? int(line.size()) : int(finder.position());
  *startOffset = lineStart + from;
  *endOffset = lineStart + to;
  return line.mid(from, to - from);
}

QString LogViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
  return unitAt(offset, boundaryType, startOffset, endOffset);
}

QString LogViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
  int start = -1;
  int end = -1;
  unitAt(offset, boundaryType, &start, &end);
  // The unit before this one ends where it starts (a line's separator between).
  const int before =
      boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary
          ? start - 2
          : start - 1;
  if (start <= 0 || before < 0) {
    *startOffset = *endOffset = -1;
    return {};
  }
  return unitAt(before, boundaryType, startOffset, endOffset);
}

QString LogViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
  int start = -1;
  int end = -1;
  unitAt(offset, boundaryType, &start, &end);
  const int after =
      boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary
          ? end + 1
          : end;
  if (end < 0 || after >= characterCount()) {
    *startOffset = *endOffset = -1;
    return {};
  }
  return unitAt(after, boundaryType, startOffset, endOffset);
}

void LogViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || !view()->hasSelection()) return;
  *startOffset = int(std::min(view()->anchorOffset(), view()->cursorOffset()));
  *endOffset = int(std::max(view()->anchorOffset(), view()->cursorOffset()));
}

int LogViewAccessible::selectionCount() const {
  return view()->hasSelection() ? 1 : 0;
}

void LogViewAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  view()->select(view()->cursorOffset(), view()->cursorOffset());
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0 || showsPlaceholder()) return;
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
  if (rect.isEmpty()) return {};
  return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const {
  if (showsPlaceholder()) return -1;
  return int(view()->offsetAt(view()->viewport()->mapFromGlobal(point)));
}

void LogViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
  if (showsPlaceholder()) return;
  setSelection(0, startIndex, endIndex);
  view()->ensureVisible(startIndex);
}

QString LogViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  // The whole text is one run without attributes: a reader that joins runs
  // to find a line's extent gets all of it, its last character too.
  const int count = characterCount();
  if (offset < 0 || offset > count) {
    *startOffset = *endOffset = -1;
    return {};
  }
  *startOffset = 0;
  *endOffset = count;
  return {};
}
