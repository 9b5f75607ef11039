/*
 * Drives text fields through their public calls and checks masking, the reveal button and the
 * change signal. A secure LookTextField starts masked and its eye button flips that state, while a
 * secure BoxField has no button to unmask it. The language set by L::apply is shared by the whole
 * process, so tests that read a tooltip apply their language first.
 */
#include "UiTestSupport.h"

#include "base/L.h"
#include "ui/FieldBox.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(LookTextField, EyeRevealsAndMasksThePasswordKeepingTheText) {
  L::apply(QStringLiteral("zh"));
  LookTextField f(QStringLiteral("密码"), QString(), true);
  f.lineEdit()->setText(QStringLiteral("s3cret"));
  ASSERT_NE(f.revealButton(), nullptr);
  EXPECT_TRUE(f.masked());
  EXPECT_EQ(f.revealSymbol(), QStringLiteral("eye"));
  EXPECT_EQ(f.revealButton()->toolTip(), QStringLiteral("显示密码"));
  f.revealButton()->click();
  EXPECT_FALSE(f.masked());
  EXPECT_EQ(f.revealSymbol(), QStringLiteral("eye.slash"));
  EXPECT_EQ(f.revealButton()->toolTip(), QStringLiteral("隐藏密码"));
  EXPECT_EQ(f.text(), QStringLiteral("s3cret"));
  f.revealButton()->click();
  EXPECT_TRUE(f.masked());
  EXPECT_EQ(f.text(), QStringLiteral("s3cret"));
}

TEST(LookTextField, HelpTextFollowsTheLanguage) {
  L::apply(QStringLiteral("en"));
  LookTextField f(QString(), QString(), true);
  EXPECT_EQ(f.revealButton()->toolTip(), QStringLiteral("Show password"));
  // Puts Chinese back, because the language outlives this field and would carry over into later
  // tests.
  L::apply(QStringLiteral("zh"));
}

TEST(LookTextField, PlainFieldHasNoEyeAndIsNeverMasked) {
  LookTextField f(QStringLiteral("邮箱"), QStringLiteral("a@b.c"), false);
  EXPECT_EQ(f.revealButton(), nullptr);
  // Asks for the hidden state outright: a field that is not secure must stay readable even then.
  f.setRevealed(false);
  EXPECT_FALSE(f.masked());
  EXPECT_EQ(f.height(), 42);
  EXPECT_EQ(f.lineEdit()->placeholderText(), QStringLiteral("邮箱"));
}

TEST(BoxField, SecureFieldIsAlwaysMasked) {
  BoxField f(QString(), QStringLiteral("x"), true);
  EXPECT_TRUE(f.masked());
  EXPECT_EQ(f.findChildren<QAbstractButton*>().size(), 0);
  BoxField open(QString(), QStringLiteral("x"), false);
  EXPECT_FALSE(open.masked());
}

TEST(FieldBox, TypingReportsTheText) {
  PlainField f(QStringLiteral("优惠码"), QString());
  // Starts empty, so the final comparison holds only if the signal fired and carried the text.
  QString seen;
  QObject::connect(&f, &FieldBox::textChanged, [&](const QString& t) { seen = t; });
  f.lineEdit()->insert(QStringLiteral("SAVE10"));
  EXPECT_EQ(seen, QStringLiteral("SAVE10"));
}

}  // namespace
