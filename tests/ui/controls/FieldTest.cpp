#include "ui/UiTestSupport.h"
#include "ui/access/AccessEvents.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/ThemedLineEdit.h"
#include "ui/page/PageScaffold.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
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

// Tab goes from the password to its eye, and Space shows the password; a
// click on the eye leaves the focus where it was.
TEST(LookTextField, TheEyeIsReachedByTabAndPressedBySpace) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* field = new LookTextField(QStringLiteral("密码"), QStringLiteral("secret"), true);
  column->addWidget(field);
  auto* after = new QLineEdit;
  column->addWidget(after);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->lineEdit()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), field->revealButton());
  QTest::keyClick(field->revealButton(), Qt::Key_Space);
  EXPECT_TRUE(field->revealed());
  EXPECT_FALSE(field->masked());
  QTest::keyClick(field->revealButton(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  EXPECT_EQ(field->revealButton()->focusPolicy() & Qt::ClickFocus, 0);
}

// To a reader the eye is the check box "显示密码", checked and pressed while
// the password shows; the field it shows is a new object of the role it now
// has (a reader keeps the role it first met): a plain text while shown, a
// password again once masked, and it keeps the focus.
TEST(LookTextField, TheEyeIsCheckedWhileThePasswordShowsAsAPlainText) {
  Accessibility::install();
  L::apply(QStringLiteral("zh"));
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* field = new LookTextField(QStringLiteral("密码"), QStringLiteral("s3cret"), true);
  column->addWidget(field);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QAbstractButton* eye = field->revealButton();
  const auto eyeReader = [eye] { return QAccessible::queryAccessibleInterface(eye); };
  const auto fieldReader = [field] {
    return QAccessible::queryAccessibleInterface(field->lineEdit());
  };
  EXPECT_EQ(eyeReader()->role(), QAccessible::CheckBox);
  EXPECT_TRUE(eyeReader()->state().checkable);
  EXPECT_FALSE(eyeReader()->state().checked);
  EXPECT_FALSE(eyeReader()->state().pressed);
  EXPECT_EQ(eyeReader()->text(QAccessible::Name), QStringLiteral("显示密码"));
  EXPECT_TRUE(fieldReader()->state().passwordEdit);
  const QAccessible::Id masked = QAccessible::uniqueId(fieldReader());

  AccessEvents events;
  eye->setFocus(Qt::TabFocusReason);
  events.clear();
  QTest::keyClick(eye, Qt::Key_Space);
  ASSERT_TRUE(field->revealed());
  EXPECT_TRUE(eyeReader()->state().checked);
  EXPECT_TRUE(eyeReader()->state().pressed);
  EXPECT_EQ(eyeReader()->text(QAccessible::Name), QStringLiteral("显示密码"));
  EXPECT_EQ(eyeReader()->text(QAccessible::Description), QString());
  EXPECT_EQ(eye->toolTip(), QStringLiteral("隐藏密码"));
  EXPECT_FALSE(fieldReader()->state().passwordEdit);
  EXPECT_EQ(fieldReader()->textInterface()->text(0, 6), QStringLiteral("s3cret"));
  EXPECT_NE(QAccessible::uniqueId(fieldReader()), masked) << "a new object for the new role";
  EXPECT_EQ(events.of(QAccessible::ObjectDestroyed).size(), 1);
  EXPECT_EQ(events.of(QAccessible::ObjectCreated).size(), 1);
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty()) << "the eye keeps the focus";

  // Back in the field and masked again: a password, still focused.
  field->lineEdit()->setFocus(Qt::BacktabFocusReason);
  events.clear();
  field->setRevealed(false);
  EXPECT_TRUE(fieldReader()->state().passwordEdit);
  EXPECT_FALSE(fieldReader()->textInterface()->text(0, 6).contains(u's'));
  EXPECT_FALSE(eyeReader()->state().checked);
  EXPECT_FALSE(eyeReader()->state().pressed);
  const QList<AccessEvents::Event> focus = events.of(QAccessible::Focus);
  ASSERT_EQ(focus.size(), 1);
  EXPECT_EQ(focus[0].role, QAccessible::EditableText);
  // Nothing changes, nothing is told.
  events.clear();
  field->setRevealed(false);
  EXPECT_TRUE(AccessEvents::log().isEmpty());
}

TEST(LookTextField, HelpTextFollowsTheLanguage) {
  L::apply(QStringLiteral("en"));
  LookTextField f(QString(), QString(), true);
  EXPECT_EQ(f.revealButton()->toolTip(), QStringLiteral("Show password"));
  L::apply(QStringLiteral("zh"));
}

TEST(LookTextField, PlainFieldHasNoEyeAndIsNeverMasked) {
  LookTextField f(QStringLiteral("邮箱"), QStringLiteral("a@b.c"), false);
  EXPECT_EQ(f.revealButton(), nullptr);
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
  QString seen;
  QObject::connect(&f, &FieldBox::textChanged, [&](const QString& t) { seen = t; });
  f.lineEdit()->insert(QStringLiteral("SAVE10"));
  EXPECT_EQ(seen, QStringLiteral("SAVE10"));
}

// A field on a page follows the dark appearance: its box is dark and the typed
// text light on it. A style sheet on an ancestor would put the field under the
// style-sheet style, which paints the platform's white base and ignores the
// colours the field sets for itself.
TEST(PageFields, PaintDarkBehindLightTextInADarkPage) {
  struct DarkOnce {
    DarkOnce() { Theme::setDark(true); }
    ~DarkOnce() { Theme::setDark(false); }
  } dark;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* plain = new PlainField(QString(), QStringLiteral("WWWW"));
  auto* themed = new ThemedLineEdit(QStringLiteral("WWWW"));
  themed->setFixedHeight(32);
  column->addWidget(plain);
  column->addWidget(themed);
  // The page's own background, as every page paints it.
  class Backdrop : public QWidget {
   protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::bg()); }
  } page;
  auto* fill = new QVBoxLayout(&page);
  fill->addWidget(new PageScaffold(std::nullopt, nullptr, content));
  page.resize(400, 300);
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.show();
  QCoreApplication::processEvents();

  auto* plainEdit = plain->findChild<QLineEdit*>();
  ASSERT_NE(plainEdit, nullptr);
  for (QLineEdit* edit : {plainEdit, static_cast<QLineEdit*>(themed)}) {
    SCOPED_TRACE(edit == themed ? "ThemedLineEdit" : "PlainField");
    const QImage shot = page.grab().toImage();
    const QRect box(edit->mapTo(&page, QPoint(0, 0)), edit->size());
    // Right of the text: the field's own background.
    const QColor behind = shot.pixelColor(box.right() - 4, box.center().y());
    EXPECT_LT(behind.lightnessF(), 0.3) << behind.name().toStdString();
    // Over the text: some glyph pixel stands out light against it.
    double lightest = 0;
    const QRect text = edit->fontMetrics().boundingRect(edit->text()).translated(box.left(), 0);
    for (int x = box.left(); x < box.left() + text.width() + 8; ++x)
      lightest = std::max<double>(lightest, shot.pixelColor(x, box.center().y()).lightnessF());
    EXPECT_GT(lightest, 0.6);
  }
}

}  // namespace
