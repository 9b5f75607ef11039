/*
 * Builds views one or two at a time and reads their state back through accessors after a setter, a
 * click, a sent event or a paint. Views that act on the app get a model from UiTest::model(), and
 * the checks then read that model's stack or dialog. Brand and language are process-wide, so tests
 * set the value they depend on and put back one they moved away from. Where a result depends on
 * layout or painting, the widget is first shown, often with WA_DontShowOnScreen, or drawn with
 * grab().
 */
#include "ui/UiTestSupport.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/LogoView.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ToastView.h"
#include "ui/controls/UsageMeter.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/paint/Card.h"
#include "ui/paint/ThemePalette.h"
#include "ui/paint/UnevenRoundedRectangleCompat.h"
#include "ui/rows/DividedRows.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookRow.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The test sizes the toast by hand just once, for the short text. The greater width afterwards
// must therefore come from setText() itself, which refits the widget to its new text.
TEST(ToastView, NewTextReplacesTheOldAndRefitsThePill) {
  ToastView toast(QStringLiteral("短"));
  toast.resize(toast.sizeHint());
  const int shortWidth = toast.width();
  toast.setText(QStringLiteral("一条更长的提示文字，会换掉前一条"));
  EXPECT_EQ(toast.text(), QStringLiteral("一条更长的提示文字，会换掉前一条"));
  EXPECT_GT(toast.width(), shortWidth);
  EXPECT_DOUBLE_EQ(toast.height() - toast.pillRect().height(), 28);  // the space below the pill
}

TEST(UsageMeter, RatioIsHeldToZeroAndOne) {
  const struct {
    double ratio, fill;
    bool danger;
  } cases[] = {{0.5, 0.5, false}, {1.0, 1.0, true}, {1.7, 1.0, true}, {-0.2, 0.0, false},
               {std::nan(""), 0.0, false}, {-std::numeric_limits<double>::infinity(), 0.0, false}};
  // Clears the brand first, so that a colour set elsewhere in the process has no part in the
  // comparison.
  Theme::setBrand(std::nullopt);
  for (const auto& c : cases) {
    UsageMeter meter(c.ratio, 6);
    EXPECT_DOUBLE_EQ(meter.fillFraction(), c.fill) << c.ratio;
    EXPECT_EQ(meter.barColor(), c.danger ? Theme::danger() : Theme::meter()) << c.ratio;
    EXPECT_EQ(meter.height(), 6);
  }
}

TEST(UnevenRoundedRectangle, OneTopCornerIsSharperThanTheOthers) {
  const QRectF r(0, 0, 100, 60);
  const QPainterPath me = UnevenRoundedRectangleCompat{true}.path(r);
  const QPainterPath other = UnevenRoundedRectangleCompat{false}.path(r);
  // A point 2 in from the top-left corner lies inside only the 4-point corner.
  EXPECT_TRUE(me.contains(QPointF(2.5, 2.5)));
  // With radius 12 the corner's centre is (12, 12), and the point is 9.5 away on both axes, about
  // 13.4 in all, so it falls outside. With radius 4 the centre is (4, 4) and the distance is about
  // 2.1, so it falls inside. The x of 97.5 mirrors the same sum on the right.
  EXPECT_FALSE(other.contains(QPointF(2.5, 2.5)));
  EXPECT_TRUE(other.contains(QPointF(97.5, 2.5)));
  EXPECT_FALSE(me.contains(QPointF(97.5, 2.5)));
  EXPECT_FALSE(me.contains(QPointF(1, 59)));  // bottom corners keep radius 12
  // The path's first element lies one top-left radius in from the left edge, so its x gives that
  // radius directly.
  EXPECT_EQ(me.elementAt(0).x, 4);
  EXPECT_EQ(me.boundingRect(), r);
}

// At 10 by 8 the top radii alone, 12 and 4, add up to more than the width. The shape must still
// come out as a single outline, without breaking into several pieces or vanishing.
TEST(UnevenRoundedRectangle, TinyRectangleStillGivesOneClosedPath) {
  const QPainterPath p = UnevenRoundedRectangleCompat{false}.path(QRectF(0, 0, 10, 8));
  EXPECT_EQ(p.toSubpathPolygons().size(), 1);
  EXPECT_FALSE(p.isEmpty());
}

// Returns a widget without a parent, which the caller hands on to a PageScaffold and does not
// delete. Its 1000 minimum height exceeds the 400 high page, so there is something to scroll.
QWidget* tallContent() {
  auto* w = new QWidget;
  w->setMinimumHeight(1000);
  return w;
}

// The content rests 2 below the top, so its y is 2 minus the scroll value: 3 gives -1, a move of 3
// that is still too little, and 4 gives -2, which turns the rule on. Going back to 0 must turn it
// off again.
TEST(PageScaffold, RuleShowsOnlyOnceTheContentMovedUpMoreThan3) {
  auto* header = new QWidget;
  header->setMinimumHeight(40);
  PageScaffold page(std::nullopt, header, tallContent());
  page.resize(600, 400);
  // show() is needed for the layout that gives the scroll bar its range, since setValue() clamps
  // to that range and would stay at 0 without it. The attribute keeps the window off the screen.
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.show();
  QScrollBar* bar = page.scrollArea()->verticalScrollBar();
  EXPECT_FALSE(page.scrolled());
  EXPECT_EQ(page.contentTop(), 2);
  bar->setValue(3);  // y = -1: not yet
  EXPECT_FALSE(page.scrolled());
  bar->setValue(4);
  EXPECT_TRUE(page.scrolled());
  bar->setValue(0);
  EXPECT_FALSE(page.scrolled());
}

// A 400 wide column in a 1000 wide page leaves 600, so both parts start at x = 300. Without a
// maximum the header gets 952, the page width less 48 for the sides.
TEST(PageScaffold, MaxWidthCentresHeaderAndContentInOneColumn) {
  auto* header = new QWidget;
  auto* content = new QWidget;
  content->setMinimumHeight(50);
  PageScaffold page(400, header, content);
  page.resize(1000, 400);
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.show();
  EXPECT_EQ(content->width(), 400);
  EXPECT_EQ(content->mapTo(&page, QPoint(0, 0)).x(), 300);
  EXPECT_EQ(header->width(), 400);
  EXPECT_EQ(header->mapTo(&page, QPoint(0, 0)).x(), 300);
  PageScaffold unlimited(std::nullopt, new QWidget, new QWidget);
  unlimited.resize(1000, 400);
  unlimited.setAttribute(Qt::WA_DontShowOnScreen);
  unlimited.show();
  EXPECT_EQ(unlimited.header()->width(), 952);
}

// The scroll bar takes its width from the content while it shows: the header
// gives up the same width, so that both edges of the header line up with the
// content's, narrow or held to a maximum width, and take the full width back
// when the bar goes.
TEST(PageScaffold, HeaderLinesUpWithTheContentWhileTheScrollBarShows) {
  // Runs four combinations: with and without a maximum width, each with content that overflows the
  // page (1000 against 400) and content that fits (10). SCOPED_TRACE names the combination in a
  // failure message.
  for (const std::optional<double> maxWidth :
       {std::optional<double>(), std::optional<double>(400)}) {
    for (const bool tall : {true, false}) {
      SCOPED_TRACE(std::string(maxWidth ? "held to 400" : "full width") +
                   (tall ? ", tall" : ", short"));
      auto* header = new QWidget;
      header->setMinimumHeight(40);
      auto* content = new QWidget;
      content->setMinimumHeight(tall ? 1000 : 10);
      PageScaffold page(maxWidth, header, content);
      page.resize(1000, 400);
      page.setAttribute(Qt::WA_DontShowOnScreen);
      page.show();
      // The bar's coming and the header's new margin each lay out once more.
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      // Stops here if the bar is not in the expected state, because the comparisons below would
      // then say nothing about the case named in the trace.
      ASSERT_EQ(page.scrollArea()->verticalScrollBar()->isVisible(), tall);
      // Header and content need not share a parent, so their own x values are not comparable; both
      // are mapped to the page first.
      const auto left = [&page](QWidget* w) { return w->mapTo(&page, QPoint(0, 0)).x(); };
      EXPECT_EQ(left(header), left(content));
      EXPECT_EQ(header->width(), content->width());
      // Without the bar, the header has the full width.
      if (!tall) EXPECT_EQ(header->width(), maxWidth ? 400 : 952);
    }
  }
}

TEST(Headers, BackAndSupportReachTheModel) {
  auto m = UiTest::model();
  L::apply(QStringLiteral("zh"));
  LookSubHeader header(*m, QStringLiteral("标题"), QString(), true);
  EXPECT_EQ(header.subtitleLabel(), nullptr);
  ASSERT_NE(header.supportButton(), nullptr);
  EXPECT_EQ(header.supportButton()->toolTip(), QStringLiteral("联系客服"));
  EXPECT_EQ(header.backButton()->toolTip(), QStringLiteral("返回"));
  // A builder that returns null is enough here, because the checks look at the number of stacked
  // entries and not at a built page. Two entries go to one, then none, and the third click finds
  // the stack already empty.
  m->push([] { return nullptr; });
  m->push([] { return nullptr; });
  header.backButton()->click();
  EXPECT_EQ(m->stack().size(), 1);
  header.backButton()->click();
  header.backButton()->click();  // an empty stack stays empty
  EXPECT_TRUE(m->stack().isEmpty());
}

TEST(Headers, HelpTextsFollowTheLanguageWhenDrawn) {
  auto m = UiTest::model();
  L::apply(QStringLiteral("zh"));
  LookPageHeader header(*m, QStringLiteral("Title"), true);
  // The language changes after the header was built, so a tooltip fixed at construction would
  // still be Chinese. grab() paints the header without showing it, and that paint is where the
  // help text is brought up to date.
  L::apply(QStringLiteral("en"));
  header.resize(400, 60);
  header.grab();
  EXPECT_EQ(header.supportButton()->toolTip(), QStringLiteral("Contact support"));
  L::apply(QStringLiteral("zh"));
  LookPageHeader plain(*m, QStringLiteral("Title"), false);
  EXPECT_EQ(plain.supportButton(), nullptr);
}

TEST(DialogTitle, CloseButtonClosesItsLockedDialogAndClearsTheLock) {
  auto m = UiTest::model();
  // The dialog is opened before the title is made, because the title is given the model and not a
  // dialog, and has to close the one it was made for. The last argument locks the dialog, and the
  // close button must work all the same.
  m->showDialog([] { return nullptr; }, 460, true);
  DialogTitle title(*m, QStringLiteral("更新"), true);
  ASSERT_NE(title.closeButton(), nullptr);
  title.closeButton()->click();
  EXPECT_FALSE(m->dialog().has_value());
  EXPECT_FALSE(m->dialogLocked());
  // A non-null id means a new dialog was accepted, so the lock went away together with the dialog
  // that set it.
  EXPECT_FALSE(m->showDialog([] { return nullptr; }, 420, false).isNull());
  DialogTitle bare(*m, QStringLiteral("x"), false);
  EXPECT_EQ(bare.closeButton(), nullptr);
}

TEST(DialogTitle, CloseLeavesADialogOpenedSinceAlone) {
  auto m = UiTest::model();
  m->showDialog([] { return nullptr; }, 420, false);
  DialogTitle title(*m, QStringLiteral("x"), true);
  // This dialog takes the place of the one the title was made under. A close button that simply
  // closed whatever is open would remove it; comparing ids proves that it is left standing.
  const QUuid other = m->showDialog([] { return nullptr; }, 440, false);
  title.closeButton()->click();
  ASSERT_TRUE(m->dialog().has_value());
  EXPECT_EQ(m->dialog()->id, other);
}

TEST(EmptyCard, ButtonOnlyWithBothLabelAndHandler) {
  int runs = 0;
  EmptyCard both(QStringLiteral("doc.text"), QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("重试"), [&] { ++runs; });
  ASSERT_NE(both.actionButton(), nullptr);
  both.actionButton()->click();
  EXPECT_EQ(runs, 1);
  // A label without a handler gives no button, nor does a handler without a label on the next
  // line. The temporaries live until the end of the statement, long enough for the pointer to be
  // compared with null.
  EXPECT_EQ(EmptyCard(QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("重试")).actionButton(), nullptr);
  EXPECT_EQ(LookEmpty(QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("x"), std::nullopt, [] {}).actionButton(), nullptr);
}

TEST(LookRow, EmptySubShowsTheTitleAloneAndClicksRunTheAction) {
  int runs = 0;
  LookRow row(QStringLiteral("bell"), QStringLiteral("公告"), QString(), false, [&] { ++runs; });
  EXPECT_EQ(row.subLabel(), nullptr);
  // The row needs a size before the click, since UiTest::click() aims at the centre of the current
  // width and height.
  row.resize(400, 57);
  UiTest::click(&row);
  EXPECT_EQ(runs, 1);
  UiTest::enter(&row);
  EXPECT_TRUE(row.hovered());
  UiTest::leave(&row);
  EXPECT_FALSE(row.hovered());
}

TEST(LookRow, MutedRowDrawsIconAndTitleInTheSecondaryColour) {
  LookRow row(QStringLiteral("bell"), QStringLiteral("t"), QStringLiteral("s"), true, {});
  EXPECT_EQ(row.titleLabel()->color(), Theme::secondary());
  LookRow normal(QStringLiteral("bell"), QStringLiteral("t"), QStringLiteral("s"), false, {});
  EXPECT_EQ(normal.titleLabel()->color(), Theme::text());
}

TEST(LookSwitchRow, DisabledSwitchKeepsItsValue) {
  QList<bool> writes;
  LookSwitchRow row(QStringLiteral("power"), QStringLiteral("t"), QString(), true, false,
                    [&](bool v) { writes << v; });
  row.resize(400, 70);
  // click() on a disabled button does nothing, so neither the value nor the list of writes may
  // change. Once enabled, the same click turns the switch off and reports false exactly once.
  row.toggle()->click();
  EXPECT_TRUE(row.isOn());
  EXPECT_TRUE(writes.isEmpty());
  row.setSwitchEnabled(true);
  row.toggle()->click();
  EXPECT_FALSE(row.isOn());
  EXPECT_EQ(writes, QList<bool>{false});
}

TEST(LookSwitchRow, LongSubWrapsAndTheRowGrows) {
  LookSwitchRow shortRow(QStringLiteral("power"), QStringLiteral("t"), QStringLiteral("s"), true, true, {});
  LookSwitchRow longRow(QStringLiteral("power"), QStringLiteral("t"),
                        QStringLiteral("一段很长的说明文字，会折成多行完整显示，不会被截断，行越多这一行就越高。").repeated(3),
                        true, true, {});
  // The 20 extra keeps a small difference in spacing from passing as growth: at width 320 the long
  // text must really take more lines.
  EXPECT_GT(longRow.heightForWidth(320), shortRow.heightForWidth(320) + 20);
}

TEST(WindowsSwitch, TintIsTheAccentColour) {
  Theme::setBrand(std::nullopt);
  EXPECT_EQ(WindowsSwitch::tint(), QColor(0x2D, 0x39, 0x46));
  Theme::setBrand(QColor(0x33, 0x66, 0xFF));
  EXPECT_EQ(WindowsSwitch::tint(), QColor(0x33, 0x66, 0xFF));
  // Clears the brand again, as it would otherwise colour whatever later tests draw.
  Theme::setBrand(std::nullopt);
}

TEST(TextLabel, OneLineTextIsCutWithAnEllipsis) {
  TextLabel label(QStringLiteral("一个很长很长很长很长很长很长很长的标题"), 14, QFont::DemiBold, Theme::text);
  label.resize(80, 20);
  // Separates what is drawn from what is stored: shownText() ends in the ellipsis at width 80,
  // while text() still returns the whole title.
  EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(label.text(), QStringLiteral("一个很长很长很长很长很长很长很长的标题"));
}

TEST(KeyValueRow, LongValueIsCutInTheMiddle) {
  KeyValueRow row(QStringLiteral("订单号"), QStringLiteral("2026121605400012345678901234567890"), Theme::text, false, 13);
  row.resize(200, 30);
  // Paints the row at its narrow width before the shown text is read. Both ends of the value must
  // survive the cut, here the leading 20 and the trailing 90.
  row.grab();
  const QString shown = row.valueLabel()->shownText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("20")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("90")));
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST(KeyValueRow, CopyMenuPopsUpWithoutANestedLoopAndCopiesTheWholeValue) {
  // Doubled to 68 characters, so it cannot fit the 200 wide row. The clipboard check then proves
  // that the whole value is copied and not the shortened one on display.
  const QString value = QStringLiteral("2026121605400012345678901234567890").repeated(2);
  KeyValueRow row(QStringLiteral("订单号"), value, Theme::text, false, 13);
  row.resize(200, 30);
  row.show();
  // A menu run by a nested loop would let this timer fire inside the event;
  // it also closes such a menu, so that the fault fails the test, not hangs it.
  bool handling = true;
  bool nested = false;
  // A zero timer fires as soon as an event loop runs. If that happens while sendEvent() is still
  // at work, handling is true and the menu was run by a nested loop; otherwise the timer waits for
  // processEvents() below and records false.
  QTimer::singleShot(0, &row, [&] {
    nested = handling;
    if (QWidget* popup = QApplication::activePopupWidget(); popup && handling) popup->close();
  });
  const QPoint at = row.valueLabel()->geometry().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, row.mapToGlobal(at));
  QApplication::sendEvent(&row, &event);
  handling = false;
  QCoreApplication::processEvents();
  EXPECT_FALSE(nested);
  auto* menu = row.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 1);
  // Compares with the translated label, so the check holds in whichever language an earlier test
  // left behind.
  EXPECT_EQ(menu->actions().first()->text(), L::translate("复制"));
  menu->actions().first()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), value);
  menu->close();
}

TEST(LogoView, WithoutLogoShowsTheFirstCharacterOfTheName) {
  auto m = UiTest::model();
  LogoView logo(*m, 40);
  EXPECT_EQ(logo.size(), QSize(40, 40));
  // Takes the expected letter from the model's own name, so the test does not depend on what the
  // app is called.
  EXPECT_EQ(logo.fallbackMark(), m->appName().left(1));
}

TEST(FlagView, MissingPictureShowsTheGlobeTile) {
  // No country code and a code without a picture must end the same way, so a caller need not check
  // the code beforehand.
  EXPECT_FALSE(FlagView(std::nullopt, 24, 18).hasPicture());
  EXPECT_FALSE(FlagView(QStringLiteral("zz"), 24, 18).hasPicture());
}

TEST(Card, OutlineLiesOverTheContent) {
  Card card(16);
  auto* content = new QWidget;
  card.body()->addWidget(content);
  card.resize(200, 100);
  card.setAttribute(Qt::WA_DontShowOnScreen);
  card.show();
  // Qt keeps child widgets in stacking order with the topmost last, so the last direct child is
  // the one painted over the others.
  const QList<QWidget*> children = card.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  EXPECT_NE(children.last(), content);  // the outline is raised over the content
}

// A hairline stands between two shown rows only: a hidden row takes its
// hairline along, and the first shown row has none above it.
TEST(DividedRows, HairlinesStandOnlyBetweenShownRows) {
  // One visibility pattern for four rows and the hairlines it must leave. With row 1 hidden, its
  // own hairline goes, and the one above row 2 stays to part rows 0 and 2. With row 0 hidden, row
  // 1 becomes the first shown and loses its hairline.
  struct Case {
    const char* name;
    QList<bool> shown;
    QList<bool> hairlines;  // above rows 1, 2 and 3
  };
  const Case cases[] = {
      {"all shown", {true, true, true, true}, {true, true, true}},
      {"first hidden", {false, true, true, true}, {false, true, true}},
      {"middle hidden", {true, false, true, true}, {false, true, true}},
      {"last hidden", {true, true, true, false}, {true, true, false}},
      {"only the last shown", {false, false, false, true}, {false, false, false}},
  };
  for (const Case& c : cases) {
    QWidget box;
    DividedRows rows(new QVBoxLayout(&box));
    QList<QWidget*> added;
    QList<CardDivider*> hairlines;
    for (int i = 0; i < 4; ++i) {
      added.append(new QWidget);
      // The first row gets no hairline, so add() returns null for it. The list therefore runs one
      // behind the rows: hairlines[0] belongs above row 1.
      CardDivider* hairline = rows.add(added.last());
      EXPECT_EQ(hairline == nullptr, i == 0) << c.name;
      if (hairline) hairlines.append(hairline);
    }
    for (int i = 0; i < 4; ++i) rows.setRowVisible(added[i], c.shown[i]);
    ASSERT_EQ(hairlines.size(), 3) << c.name;
    // Asks isHidden() and not isVisible(), because the box is never shown and isVisible() would be
    // false for each hairline.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(!hairlines[i]->isHidden(), c.hairlines[i]) << c.name << " " << i;
  }
}

// A widget follows the theme as it paints: each state takes its colour, and
// a paint that changes no colour changes no palette (that relays it out).
TEST(ThemePalette, FollowGivesEachStateItsColourAndARepeatChangesNothing) {
  // Counts the palette changes that reach the widget. Returning false lets the event pass on, so
  // the widget behaves as it would without the filter.
  struct PaletteChanges : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::PaletteChange) ++count;
      return false;
    }
  } changes;
  QWidget widget;
  widget.installEventFilter(&changes);
  const QColor text(10, 20, 30);
  const QColor disabled(40, 50, 60);
  ThemePalette::follow(&widget, {{QPalette::Text, text, disabled}, {QPalette::Base, Qt::transparent}});
  // Two roles were set, yet one change arrived: the colours are gathered into a single palette
  // before it is applied.
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(widget.palette().color(QPalette::Active, QPalette::Text), text);
  EXPECT_EQ(widget.palette().color(QPalette::Inactive, QPalette::Text), text);
  EXPECT_EQ(widget.palette().color(QPalette::Disabled, QPalette::Text), disabled);
  EXPECT_EQ(widget.palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::transparent));
  ThemePalette::follow(&widget, {{QPalette::Text, text, disabled}, {QPalette::Base, Qt::transparent}});
  EXPECT_EQ(changes.count, 1);
  // An entry with a single colour applies it to the enabled states too. Text moves from the first
  // colour to the second there, a real difference, so the count rises by one.
  ThemePalette::follow(&widget, {{QPalette::Text, disabled}});
  EXPECT_EQ(changes.count, 2);
}

}  // namespace
