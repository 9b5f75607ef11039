#pragma once

#include <QAccessibleWidget>

class LogView;

// What a screen reader reads of the log box: a read-only text of one line per
// log line, or, while the log is empty, the sentence the box shows in its
// place ("暂无异常。", or that the log is too large). Every read goes to the
// view's lines for the part asked for, so a reader walking a log of a hundred
// thousand lines never has the whole text made.
class LogViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit LogViewAccessible(LogView* view);

  static QAccessibleInterface* make(QObject* object);

  using QAccessibleWidget::text;

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;

  // Text interface.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

 private:
  LogView* view() const;
  // The log is empty: the text is the placeholder's.
  bool showsPlaceholder() const;
  // The log line (or the placeholder) that holds offset, the separator
  // after a line included.
  struct Line {
    int start = 0;
    QString text;
  };
  Line lineAt(int offset) const;
  // The unit of boundaryType around offset, within its line.
  QString unitAt(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                 int* endOffset) const;
};
