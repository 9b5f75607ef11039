/*
 * Exposes a line edit as editable text without giving away what a masked field holds. Reads go
 * through shown(), which yields the real text only in Normal echo mode, so value, characters,
 * boundaries and geometry agree on one string. Edits go the other way, to the real text of the
 * QLineEdit, and are refused when it is read-only. Offsets fit both in the password modes because
 * the mask has one character for each typed one.
 */
#include "ui/access/AccessibleSecret.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

AccessibleSecret::AccessibleSecret(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

QAccessibleInterface* AccessibleSecret::make(QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit ? new AccessibleSecret(edit) : nullptr;
}

QString AccessibleSecret::masked(const QLineEdit* edit, const QString& typed) {
  switch (edit->echoMode()) {
    case QLineEdit::Normal:
      return typed;
    case QLineEdit::NoEcho:
      // Nothing at all is returned, so not even the length is told.
      return QString();
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit:
      break;
  }
  // The character the field paints for each typed one.
  const int mask = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit);
  // Typed "abc" gives three mask characters; a style that names no character falls back to an
  // asterisk.
  return QString(typed.size(), QChar(mask > 0 ? char16_t(mask) : u'*'));
}

QLineEdit* AccessibleSecret::edit() const {
  return static_cast<QLineEdit*>(widget());
}

QString AccessibleSecret::shown() const {
  const QLineEdit* e = edit();
  // A Normal field's shown text holds an input mask's blanks too.
  return e->echoMode() == QLineEdit::Normal ? e->displayText() : masked(e, e->text());
}

QAccessible::State AccessibleSecret::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  if (edit()->isReadOnly()) {
    state.readOnly = true;
  } else {
    state.editable = true;
  }
  state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
  state.selectableText = true;
  return state;
}

QString AccessibleSecret::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return shown();
  QString text = QAccessibleWidget::text(kind);
  // The placeholder stands in only when the widget has no description of its own.
  if (kind == QAccessible::Description && text.isEmpty()) text = edit()->placeholderText();
  return text;
}

void AccessibleSecret::setText(QAccessible::Text kind, const QString& text) {
  if (kind != QAccessible::Value) {
    QAccessibleWidget::setText(kind, text);
    return;
  }
  // QLineEdit::setText works on a read-only field too, as that flag stops only the user's editing,
  // so the check has to be made here.
  if (!edit()->isReadOnly()) edit()->setText(text);
}

void* AccessibleSecret::interface_cast(QAccessible::InterfaceType type) {
  // The cast comes before the conversion to void*: with several base classes each interface may
  // sit at its own address.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface)
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

void AccessibleSecret::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  // A line edit has at most one selection, so an index other than 0 leaves the empty range set
  // above.
  if (index != 0 || !edit()->hasSelectedText()) return;
  *start = edit()->selectionStart();
  *end = *start + edit()->selectionLength();
}

int AccessibleSecret::selectionCount() const {
  return edit()->hasSelectedText() ? 1 : 0;
}

void AccessibleSecret::addSelection(int start, int end) {
  setSelection(0, start, end);
}

void AccessibleSecret::removeSelection(int index) {
  if (index == 0) edit()->deselect();
}

void AccessibleSecret::setSelection(int index, int start, int end) {
  if (index != 0) return;
  // Readers give an end offset, QLineEdit takes a length: 2 to 5 becomes start 2, length 3.
  edit()->setSelection(start, end - start);
}

int AccessibleSecret::cursorPosition() const {
  return edit()->cursorPosition();
}

void AccessibleSecret::setCursorPosition(int position) {
  edit()->setCursorPosition(position);
}

QString AccessibleSecret::text(int start, int end) const {
  if (start > end) return QString();
  return shown().mid(start, end - start);
}

QString AccessibleSecret::unit(TextUnits::Side side, int offset,
                               QAccessible::TextBoundaryType boundary, int* start, int* end) const {
  // A masked field is one word: the mask tells nothing of where the typed
  // words part.
  if (edit()->echoMode() != QLineEdit::Normal && boundary != QAccessible::CharBoundary)
    boundary = QAccessible::NoBoundary;
  return TextUnits::answer(shown(), cursorPosition(), side, offset, boundary, start, end);
}

QString AccessibleSecret::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* start, int* end) const {
  return unit(TextUnits::Side::before, offset, boundary, start, end);
}

QString AccessibleSecret::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                          int* start, int* end) const {
  return unit(TextUnits::Side::after, offset, boundary, start, end);
}

QString AccessibleSecret::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* start, int* end) const {
  return unit(TextUnits::Side::at, offset, boundary, start, end);
}

int AccessibleSecret::characterCount() const {
  return int(shown().size());
}

// Measured from the start of the text; a field scrolled sideways is off by
// its scroll, which Qt does not tell.
QRect AccessibleSecret::characterRect(int offset) const {
  const QString all = shown();
  // The offset just past the last character has no box, so an empty rectangle is returned for it.
  if (offset < 0 || offset >= all.size()) return QRect();
  const QFontMetrics metrics(edit()->font());
  const QRect inside = edit()->contentsRect().marginsRemoved(edit()->textMargins());
  const int x = inside.left() + metrics.horizontalAdvance(all.left(offset));
  // The box is centred vertically: 30 pixels of room and a font height of 16 put it 7 below the
  // top.
  const QRect box(x, inside.top() + (inside.height() - metrics.height()) / 2,
                  metrics.horizontalAdvance(all.mid(offset, 1)), metrics.height());
  return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
}

int AccessibleSecret::offsetAtPoint(const QPoint& point) const {
  return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
}

void AccessibleSecret::scrollToSubstring(int start, int) {
  // Moving the cursor makes the field scroll until that position is in sight.
  edit()->setCursorPosition(start);
}

QString AccessibleSecret::attributes(int offset, int* start, int* end) const {
  *start = *end = offset;
  return QString();
}

void AccessibleSecret::deleteText(int start, int end) {
  replaceText(start, end, QString());
}

void AccessibleSecret::insertText(int offset, const QString& text) {
  // An empty range at the offset turns the replacement into a pure insertion.
  replaceText(offset, offset, text);
}

void AccessibleSecret::replaceText(int start, int end, const QString& text) {
  QLineEdit* e = edit();
  if (e->isReadOnly()) return;
  QString all = e->text();
  start = std::clamp(start, 0, int(all.size()));
  // Clamped against the new start, so the length below cannot be negative. On "abc", an insertion
  // at 9 becomes 3 to 3 and appends.
  end = std::clamp(end, start, int(all.size()));
  all.replace(start, end - start, text);
  e->setText(all);
  // setText leaves the cursor at the end, so it is put back behind the new text: replacing 1 to 2
  // of "abc" with "xy" gives "axyc" and cursor 3.
  e->setCursorPosition(start + int(text.size()));
}
