#include "ui/UiTestSupport.h"

#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/Chip.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/ToastView.h"
#include "ui/controls/UsageMeter.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextLabel.h"

#include "base/Theme.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace {

// What a reader would have been told: the events the widgets send, caught
// before they reach any platform bridge.
struct Heard {
  QAccessible::Event type;
  QObject* object;
  int child;
  QAccessible::State changed;
};

std::vector<Heard>& heard() {
  static std::vector<Heard> events;
  return events;
}

void record(QAccessibleEvent* event) {
  QAccessible::State changed;
  if (event->type() == QAccessible::StateChanged)
    changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  heard().push_back({event->type(), event->object(), event->child(), changed});
}

// Listens as a reader does while the test runs.
class Reader : public ::testing::Test {
 protected:
  Reader() {
    Accessibility::install();
    heard().clear();
    Accessibility::listenForTesting(&record);
  }
  ~Reader() override {
    Accessibility::listenForTesting({});
    heard().clear();
  }

  static int count(QAccessible::Event type, QObject* object) {
    int n = 0;
    for (const Heard& h : heard())
      if (h.type == type && h.object == object) ++n;
    return n;
  }
};

QAccessibleInterface* reader(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString name(QObject* object) {
  return reader(object)->text(QAccessible::Name);
}

// Painted texts read as static text named by what they show, with the whole
// text behind the text interface.
TEST_F(Reader, PaintedTextsReadAsStaticTextWithTheirWords) {
  const QString words = QStringLiteral("基础版 · 月付");
  TextLabel label(words, 13, QFont::Normal, Theme::text);
  FittedText fitted(13, QFont::Normal, Theme::text, 1, 0.8);
  fitted.setText(words);
  Chip chip(words, Theme::link);
  for (QWidget* w : std::initializer_list<QWidget*>{&label, &fitted, &chip}) {
    SCOPED_TRACE(w->metaObject()->className());
    QAccessibleInterface* access = reader(w);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::StaticText);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("基础版\uFF0C月付"))
        << "the dot is a pause";
    QAccessibleTextInterface* text = access->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), words.size());
    EXPECT_EQ(text->text(0, 3), QStringLiteral("基础版"));
  }
}

// A toast and a line of messages are notifications: the role a reader
// speaks as it appears.
TEST_F(Reader, ATitleIsAHeadingAndAToastOrAMessageANotification) {
  TextLabel title(QStringLiteral("商店"), 24, QFont::DemiBold, Theme::text);
  Accessibility::setHeading(&title);
  ToastView toast(QStringLiteral("已复制"));
  TextLabel failure(QStringLiteral("邮箱或密码错误"), 12, QFont::Normal, Theme::danger);
  Accessibility::setLive(&failure);
  EXPECT_EQ(reader(&title)->role(), QAccessible::Heading);
  EXPECT_EQ(reader(&toast)->role(), QAccessible::Notification);
  EXPECT_EQ(name(&toast), QStringLiteral("已复制"));
  EXPECT_EQ(reader(&failure)->role(), QAccessible::Notification);
}

// An announcement is one show event of the message once the turn that set it
// ends, however often it was asked for in that turn, and none for a message
// that went away before it could be read.
TEST_F(Reader, AnAnnouncementGoesOutOnceAfterItsTurn) {
  QWidget window;
  auto* message = new TextLabel(QString(), 12, QFont::Normal, Theme::danger, &window);
  Accessibility::setLive(message);
  window.show();
  heard().clear();
  message->setText(QStringLiteral("邮箱或密码错误"));
  Accessibility::announce(message);
  Accessibility::announce(message);
  EXPECT_EQ(count(QAccessible::ObjectShow, message), 0) << "not before the turn ends";
  QCoreApplication::processEvents();
  EXPECT_EQ(count(QAccessible::ObjectShow, message), 1);

  heard().clear();
  Accessibility::announce(message);
  message->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(count(QAccessible::ObjectShow, message), 0);
}

// A figure that changes every second is read when a reader asks for it.
TEST_F(Reader, AQuietFigureSendsNoNameChange) {
  TextLabel rate(QStringLiteral("12"), 13, QFont::Normal, Theme::text);
  TextLabel other(QStringLiteral("12"), 13, QFont::Normal, Theme::text);
  Accessibility::setQuiet(&rate);
  rate.show();
  other.show();
  heard().clear();
  rate.setText(QStringLiteral("13"));
  rate.setText(QStringLiteral("14"));
  other.setText(QStringLiteral("13"));
  EXPECT_EQ(count(QAccessible::NameChanged, &rate), 0);
  EXPECT_EQ(count(QAccessible::NameChanged, &other), 1) << "a figure not marked quiet is told";
  EXPECT_EQ(name(&rate), QStringLiteral("14"));
}

// A megabyte of text is not handed over as a name; the text interface still
// has all of it.
TEST_F(Reader, AHugeTextGivesABoundedName) {
  const QString huge(1 << 20, QLatin1Char('x'));
  TextLabel label(huge, 13, QFont::Normal, Theme::text);
  EXPECT_LE(name(&label).size(), 1001);
  EXPECT_EQ(reader(&label)->textInterface()->characterCount(), huge.size());
}

// A name event means the words changed: setting the same text or help again
// (every refresh does) says nothing.
TEST_F(Reader, ANameEventIsSentOnlyWhenTheTextChanges) {
  TextLabel label(QStringLiteral("未连接"), 13, QFont::Normal, Theme::text);
  Chip chip(QStringLiteral("待支付"), Theme::link);
  IconCircleButton bell(QStringLiteral("bell"), QStringLiteral("公告"), false, {});
  // A reader hears of what is in a window it can reach.
  for (QWidget* w : std::initializer_list<QWidget*>{&label, &chip, &bell}) w->show();
  heard().clear();
  for (int i = 0; i < 3; ++i) {
    label.setText(QStringLiteral("未连接"));
    chip.setText(QStringLiteral("待支付"));
    bell.setHelp(QStringLiteral("公告"));
  }
  EXPECT_EQ(count(QAccessible::NameChanged, &label), 0);
  EXPECT_EQ(count(QAccessible::NameChanged, &chip), 0);
  EXPECT_EQ(count(QAccessible::NameChanged, &bell), 0);

  label.setText(QStringLiteral("已连接"));
  chip.setText(QStringLiteral("已完成"));
  bell.setHelp(QStringLiteral("通知"));
  EXPECT_EQ(count(QAccessible::NameChanged, &label), 1);
  EXPECT_EQ(count(QAccessible::NameChanged, &chip), 1);
  EXPECT_EQ(count(QAccessible::NameChanged, &bell), 1);
  EXPECT_EQ(name(&label), QStringLiteral("已连接"));
}

// Segments are one radio button each; the chosen one is checked, a press
// chooses, and a change of the selection is told to both segments.
TEST_F(Reader, SegmentsAreRadioButtonsThatSayWhichIsChosen) {
  QString tapped;
  Segmented segments({{QStringLiteral("all"), QStringLiteral("全部")},
                      {QStringLiteral("unpaid"), QStringLiteral("待支付")},
                      {QStringLiteral("paid"), QStringLiteral("已支付")}},
                     QStringLiteral("all"), 80.0, [&](const QString& key) { tapped = key; });
  segments.resize(segments.sizeHint());
  QAccessibleInterface* group = reader(&segments);
  ASSERT_EQ(group->childCount(), 3);
  const QStringList labels{QStringLiteral("全部"), QStringLiteral("待支付"),
                           QStringLiteral("已支付")};
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* segment = group->child(i);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->role(), QAccessible::RadioButton);
    EXPECT_EQ(segment->text(QAccessible::Name), labels[i]);
    EXPECT_TRUE(segment->state().checkable);
    EXPECT_EQ(segment->state().checked, i == 0) << i;
    EXPECT_EQ(group->indexOfChild(segment), i);
    EXPECT_EQ(segment->parent(), group);
  }
  EXPECT_EQ(group->child(1), group->child(1)) << "a child is made once";

  group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(tapped, QStringLiteral("paid"));

  heard().clear();
  segments.setSelection(QStringLiteral("paid"));
  EXPECT_TRUE(group->child(2)->state().checked);
  EXPECT_FALSE(group->child(0)->state().checked);
  int told = 0;
  for (const Heard& h : heard())
    if (h.type == QAccessible::StateChanged && h.changed.checked && !h.object) ++told;
  EXPECT_EQ(told, 2) << "the segment left and the segment chosen";
}

// A tile is a radio button named by what it shows; choosing it is told.
TEST_F(Reader, ATileSaysWhatItHoldsAndWhetherItIsChosen) {
  auto* content = new QWidget;
  auto* box = new QVBoxLayout(content);
  box->addWidget(new TextLabel(QStringLiteral("月付"), 13, QFont::Normal, Theme::text));
  box->addWidget(new TextLabel(QStringLiteral("¥15.00"), 13, QFont::Normal, Theme::text));
  SelectTile tile(false, 100, {}, content);
  tile.show();
  QAccessibleInterface* access = reader(&tile);
  EXPECT_EQ(access->role(), QAccessible::RadioButton);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("月付\uFF0C¥15.00"));
  EXPECT_FALSE(access->state().checked);
  heard().clear();
  tile.setSelected(true);
  tile.setSelected(true);
  EXPECT_TRUE(access->state().checked);
  EXPECT_EQ(count(QAccessible::StateChanged, &tile), 1);
}

// Switches take their row's title, pickers are combo boxes with their value,
// and a field without a label of its own is named by its placeholder.
TEST_F(Reader, ControlsOfFormsAreNamedByTheirLabels) {
  LookSwitchRow row(QStringLiteral("bolt"), QStringLiteral("开机自动连接"), QStringLiteral("说明"),
                    true, true, {});
  QAccessibleInterface* toggle = reader(row.toggle());
  EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
  EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("开机自动连接"));
  EXPECT_TRUE(toggle->state().checked);

  QWidget holder;
  auto* line = new QHBoxLayout(&holder);
  line->addWidget(new TextLabel(QStringLiteral("身份验证"), 13, QFont::Normal, Theme::text));
  auto* bare = new WindowsSwitch(false);
  line->addWidget(bare);
  EXPECT_EQ(name(bare), QStringLiteral("身份验证"))
      << "a switch without a row reads the text beside it";

  LookPickerRow picker(QStringLiteral("globe"), QStringLiteral("语言"), QStringLiteral("en"),
                       {{QStringLiteral("zh"), QStringLiteral("简体中文")},
                        {QStringLiteral("en"), QStringLiteral("English")}},
                       {});
  QAccessibleInterface* combo = reader(picker.picker());
  EXPECT_EQ(combo->role(), QAccessible::ComboBox);
  EXPECT_EQ(combo->text(QAccessible::Name), QStringLiteral("语言"));
  EXPECT_EQ(combo->text(QAccessible::Value), QStringLiteral("English"));
  // A reader speaks a combo box's value from its text.
  ASSERT_NE(combo->textInterface(), nullptr);
  EXPECT_EQ(combo->textInterface()->text(0, -1), QStringLiteral("English"));
  picker.setSelection(QStringLiteral("zh"));
  EXPECT_EQ(combo->textInterface()->text(0, combo->textInterface()->characterCount()),
            QStringLiteral("简体中文"));
  EXPECT_TRUE(combo->state().expandable);

  PlainField field(QStringLiteral("优惠码"), QString());
  EXPECT_EQ(name(field.lineEdit()), QStringLiteral("优惠码"));
  field.setPlaceholder(QStringLiteral("金额"));
  EXPECT_EQ(name(field.lineEdit()), QStringLiteral("金额"));
}

// A row of segments is a group named for what it chooses; when it takes the
// keyboard's focus the chosen segment becomes the reader's focus, after the
// group's own focus, and so it does when the choice moves.
TEST_F(Reader, AChoiceIsAGroupNamedForWhatItChoosesAndItsFocusIsTheChosenSegment) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit;
  column->addWidget(before);
  QString tapped;
  auto* segments =
      new Segmented({{QStringLiteral("all"), QStringLiteral("全部")},
                     {QStringLiteral("unpaid"), QStringLiteral("待支付")}},
                    QStringLiteral("unpaid"), 80.0, [&](const QString& key) { tapped = key; });
  segments->setAccessibleName(QStringLiteral("订单状态"));
  column->addWidget(segments);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  before->setFocus(Qt::TabFocusReason);

  QAccessibleInterface* group = reader(segments);
  EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("订单状态"));
  AccessEvents events;
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), segments);
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty()) << "not before the group's own focus";
  QCoreApplication::processEvents();
  ASSERT_EQ(events.of(QAccessible::Focus).size(), 1);
  EXPECT_EQ(events.of(QAccessible::Focus).first().name, QStringLiteral("待支付"));
  EXPECT_EQ(group->focusChild(), group->child(1));
  EXPECT_TRUE(group->child(1)->state().focused);

  events.clear();
  segments->setSelection(QStringLiteral("all"));
  ASSERT_EQ(events.of(QAccessible::Focus).size(), 1);
  EXPECT_EQ(events.of(QAccessible::Focus).first().name, QStringLiteral("全部"));
}

// The usage meter says what it measures and how full it is.
TEST_F(Reader, TheUsageMeterIsNamedAndSaysItsPercentage) {
  UsageMeter meter(0.426, 6);
  QAccessibleInterface* access = reader(&meter);
  EXPECT_EQ(access->role(), QAccessible::ProgressBar);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("已用流量"));
  EXPECT_EQ(access->text(QAccessible::Value), QStringLiteral("43%"));
  ASSERT_NE(access->valueInterface(), nullptr);
  EXPECT_EQ(access->valueInterface()->currentValue().toInt(), 43);
  EXPECT_EQ(access->valueInterface()->maximumValue().toInt(), 100);
  meter.setRatio(3);
  EXPECT_EQ(access->valueInterface()->currentValue().toInt(), 100) << "held to the bar it draws";
  meter.setAccessibleName(QStringLiteral("本周期"));
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("本周期"));
}

}  // namespace
