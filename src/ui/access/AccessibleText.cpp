/*
 * Answers a reader's questions about a widget by calling the source function anew each time; no
 * copy of the text is kept here. Name, ranges, counts and pieces all go through content(), so they
 * agree as long as the source's text stays the same between calls. An offset from an earlier
 * answer can be out of date by the next.
 */
#include "ui/access/AccessibleText.h"

#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/access/TextUnits.h"

#include <QWidget>

AccessibleText::AccessibleText(QWidget* widget, Source source, QAccessible::Role role)
    : QAccessibleWidget(widget, role), source_(source), role_(role) {}

QString AccessibleText::content() const {
  return source_ ? source_(widget()) : QString();
}

QAccessible::Role AccessibleText::role() const {
  // Asked at every call, so a mark set after construction still counts. Heading wins over live,
  // and a role other than StaticText is never replaced.
  if (role_ == QAccessible::StaticText && Accessibility::isHeading(widget()))
    return QAccessible::Heading;
  if (role_ == QAccessible::StaticText && Accessibility::isLive(widget()))
    return QAccessible::Notification;
  return role_;
}

QString AccessibleText::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Name) {
    const QString given = widget()->accessibleName();
    // An accessible name set on the widget replaces the painted text here only; the text interface
    // still reads the painted one.
    return SpokenText::of(given.isEmpty() ? content() : given);
  }
  if (kind == QAccessible::Description) return SpokenText::of(QAccessibleWidget::text(kind));
  return QAccessibleWidget::text(kind);
}

void* AccessibleText::interface_cast(QAccessible::InterfaceType type) {
  // The cast picks the right base subobject before the pointer becomes void*, which can no longer
  // be adjusted.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

void AccessibleText::selection(int, int* start, int* end) const {
  *start = 0;
  *end = 0;
}

QString AccessibleText::text(int start, int end) const {
  const QString all = content();
  start = std::clamp(start, 0, int(all.size()));
  // Start is clamped first, so the bounds here are in order. For "hello", (2, -1) gives "llo" and
  // (4, 2) gives an empty string.
  end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
  return all.mid(start, end - start);
}

// The caret of a text that has none stands at its start.
QString AccessibleText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                         int* start, int* end) const {
  return TextUnits::answer(content(), 0, TextUnits::Side::before, offset, boundary, start, end);
}

QString AccessibleText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                        int* start, int* end) const {
  return TextUnits::answer(content(), 0, TextUnits::Side::after, offset, boundary, start, end);
}

QString AccessibleText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                     int* end) const {
  return TextUnits::answer(content(), 0, TextUnits::Side::at, offset, boundary, start, end);
}

int AccessibleText::characterCount() const {
  return int(content().size());
}

// The painted lines are not kept per character; a reader that asks for a
// character's box gets the whole text's.
QRect AccessibleText::characterRect(int) const {
  return rect();
}

int AccessibleText::offsetAtPoint(const QPoint&) const {
  return -1;
}

QString AccessibleText::attributes(int, int* start, int* end) const {
  *start = 0;
  *end = characterCount();
  // No attributes, over one run that spans the whole text.
  return QString();
}
