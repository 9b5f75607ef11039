#pragma once

#include <QAccessibleWidget>

// What a reader reads of a control that paints its own text: the text as its
// name, as it is said (SpokenText: bounded, since a text from the core can be
// a megabyte, its glyphs in words) and the whole of it as painted through the
// text interface, which lets a reader move through it by character, word,
// sentence or line (TextUnits cuts the pieces). The role is StaticText, or
// Heading for a widget marked as a page's or a dialog's title
// (Accessibility::setHeading), Notification for a line of messages
// (Accessibility::setLive), or whatever the maker asks for (a toast is a
// notification).
class AccessibleText : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  using Source = QString (*)(const QWidget* widget);

  AccessibleText(QWidget* widget, Source source, QAccessible::Role role = QAccessible::StaticText);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text kind) const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface: a text that cannot be selected or edited.
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override;

 private:
  QString content() const;

  Source source_;
  QAccessible::Role role_;
};
