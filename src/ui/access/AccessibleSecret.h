#pragma once

#include "ui/access/TextUnits.h"

#include <QAccessibleWidget>

class QLineEdit;

// Every line edit as a reader meets it, a password field's above all: Qt's
// own interface gives a password field's text as empty and its events carry
// each typed character; this one reads, and lets a reader edit, what the
// field shows, and for any echo mode but Normal that is one mask character
// for each typed one (NoEcho: nothing). It reads the echo mode at every
// question, so a field whose password is revealed and hidden again by the
// user stays right. ReaderGate masks the field's text events the same way.
//
// The name is the field's accessible name (its label), the placeholder its
// description when it has none of its own.
class AccessibleSecret : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleSecret(QLineEdit* edit);

  // The maker for the accessibility factory.
  static QAccessibleInterface* make(QObject* object);
  // What the field shows a reader in place of `typed`.
  static QString masked(const QLineEdit* edit, const QString& typed);

  QAccessible::State state() const override;
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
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
  void scrollToSubstring(int start, int end) override;
  QString attributes(int offset, int* start, int* end) const override;

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start, int end, const QString& text) override;

 private:
  QLineEdit* edit() const;
  // What the field shows a reader: its text, or the mask.
  QString shown() const;
  // A reader's question about the pieces of what the field shows.
  QString unit(TextUnits::Side side, int offset, QAccessible::TextBoundaryType boundary, int* start,
               int* end) const;
};
