#include "ui/access/Accessibility.h"
#include "ui/access/ReaderGate.h"
#include "ui/controls/FieldBox.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

const QString kTyped = QStringLiteral("Zq9X");

QAccessibleTextInterface* textOf(QLineEdit* edit) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(edit);
  return reader ? reader->textInterface() : nullptr;
}

QString readAll(QLineEdit* edit) {
  QAccessibleTextInterface* text = textOf(edit);
  return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

// A password field reads to a reader as it shows: one mask character for
// each typed one, and what it says it holds is the mask too; once the user
// reveals it, the text it shows.
TEST(AccessibleSecret, APasswordFieldReadsAsItsMaskUntilTheUserRevealsIt) {
  Accessibility::install();
  LookTextField field(QStringLiteral("密码"), QString(), true);
  QLineEdit* edit = field.lineEdit();
  edit->setText(kTyped);
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::EditableText);
  EXPECT_TRUE(reader->state().passwordEdit);
  const QString masked = readAll(edit);
  EXPECT_EQ(masked.size(), kTyped.size());
  for (const QChar c : kTyped) {
    EXPECT_FALSE(masked.contains(c));
    EXPECT_FALSE(reader->text(QAccessible::Value).contains(c));
  }
  EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("密码"));
  QString word;
  int start = 0, end = 0;
  word = textOf(edit)->textAtOffset(1, QAccessible::WordBoundary, &start, &end);
  EXPECT_FALSE(word.contains(kTyped.at(1)));

  field.setRevealed(true);
  EXPECT_EQ(readAll(edit), kTyped) << "what the field shows";
  // The field is a new object to a reader with its new role.
  reader = QAccessible::queryAccessibleInterface(edit);
  EXPECT_FALSE(reader->state().passwordEdit);
  field.setRevealed(false);
  EXPECT_EQ(readAll(edit), masked);
}

// A plain field reads and edits as Qt's own line edit would.
TEST(AccessibleSecret, APlainFieldReadsAndEditsItsText) {
  Accessibility::install();
  PlainField field(QStringLiteral("邮箱"), QStringLiteral("demo@example.com"));
  QLineEdit* edit = field.lineEdit();
  EXPECT_EQ(readAll(edit), QStringLiteral("demo@example.com"));
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(reader->editableTextInterface(), nullptr);
  reader->editableTextInterface()->replaceText(0, 4, QStringLiteral("user"));
  EXPECT_EQ(edit->text(), QStringLiteral("user@example.com"));
  edit->setSelection(5, 7);
  int start = 0, end = 0;
  reader->textInterface()->selection(0, &start, &end);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 12);
}

// The events of a password field leave the gate with each typed character
// masked (nothing at all for a field that shows nothing); the caret's and the
// selection's moves carry no text and pass as they are.
TEST(AccessibleSecret, TheGateMasksEveryTextEventOfAPasswordField) {
  Accessibility::install();
  BoxField field(QStringLiteral("密码"), QString(), true);
  field.show();
  QLineEdit* edit = field.lineEdit();
  // The field has the keyboard: a reader hears of its selection only then.
  QApplication::setActiveWindow(&field);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
  edit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QAccessibleEvent focus(edit, QAccessible::Focus);
  ReaderGate::pass(&focus, [](QAccessibleEvent*) {});
  QStringList carried;
  int passed = 0;
  const ReaderGate::Deliver ear = [&](QAccessibleEvent* event) {
    ++passed;
    switch (event->type()) {
      case QAccessible::TextInserted:
        carried << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
      case QAccessible::TextRemoved:
        carried << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
      case QAccessible::TextUpdated:
        carried << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()
                << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
        break;
      default:
        break;
    }
  };
  QAccessibleTextInsertEvent inserted(edit, 0, kTyped);
  QAccessibleTextRemoveEvent removed(edit, 0, kTyped.left(2));
  QAccessibleTextUpdateEvent updated(edit, 0, kTyped, kTyped + kTyped);
  QAccessibleTextSelectionEvent selected(edit, 0, 4);
  for (QAccessibleEvent* event :
       std::initializer_list<QAccessibleEvent*>{&inserted, &removed, &updated, &selected})
    ReaderGate::pass(event, ear);
  EXPECT_EQ(passed, 4);
  ASSERT_EQ(carried.size(), 4);
  EXPECT_EQ(carried.at(0).size(), kTyped.size());
  EXPECT_EQ(carried.at(1).size(), 2);
  for (const QString& text : carried)
    for (const QChar c : kTyped) EXPECT_FALSE(text.contains(c)) << text.toStdString();

  edit->setEchoMode(QLineEdit::NoEcho);
  passed = 0;
  ReaderGate::pass(&inserted, ear);
  EXPECT_EQ(passed, 0) << "a field that shows nothing tells nothing typed";

  edit->setEchoMode(QLineEdit::Normal);
  carried.clear();
  ReaderGate::pass(&inserted, ear);
  EXPECT_EQ(carried, QStringList{kTyped}) << "a plain field's typing is what it shows";
}

}  // namespace
