/*
 * Checks the look and the behaviour of the buttons and of the segmented choice: sizes, colours,
 * opacities, and which clicks reach the action. Sizes come from size hints and opacities from the
 * widgets' own getters, while fills are read from pixels of a grabbed image, so no window has to
 * be shown. Pointer events are sent through the UiTest helpers. Appearance, brand colour and
 * language are shared by the whole program, so tests that change them depend on the resets around
 * them.
 */
#include "ui/UiTestSupport.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/paint/Paint.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Starts each test in the light appearance without a brand colour, the state that the expected
// colours assume.
class ButtonLooks : public ::testing::Test {
 protected:
  // Sets the appearance too, since a test may end with the dark one still on.
  void SetUp() override {
    Theme::setDark(false);
    Theme::setBrand(std::nullopt);
  }
  void TearDown() override { Theme::setBrand(std::nullopt); }
};

// Draws the widget into an image at its preferred size and returns one pixel of it. The pixel is
// centred only vertically: it sits at x = 3, near the left edge, since the middle of the width
// would hit the label.
QColor centrePixel(QWidget& w) {
  w.resize(w.sizeHint());
  const QImage image = w.grab().toImage();
  // A point inside the fill, clear of the label.
  return image.pixelColor(3, image.height() / 2);
}

// Measures the label in the font the button is expected to use, 13 DemiBold; another size or
// weight would change the width. The 36 is the room beside the label, and the tolerance of 1
// allows for rounding.
TEST_F(ButtonLooks, PrimaryIsAsWideAsItsLabelPlus36AndAtLeast40High) {
  StyledButton b(QStringLiteral("仍然连接"), PrimaryButtonStyle{});
  const int label = QFontMetrics(Paint::font(13, QFont::DemiBold)).horizontalAdvance(QStringLiteral("仍然连接"));
  EXPECT_NEAR(b.sizeHint().width(), label + 36, 1);
  EXPECT_GE(b.sizeHint().height(), 40);
  EXPECT_EQ(b.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  // The style's flag lets the button take the width its layout offers instead of staying at its
  // label's width.
  StyledButton full(QStringLiteral("仍然连接"), PrimaryButtonStyle{true});
  EXPECT_EQ(full.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// Without a brand colour the slate of the light appearance would vanish on
// the dark surfaces: there the button takes a light slate.
TEST_F(ButtonLooks, PrimaryFillIsSlateLightSlateInTheDarkAndTheBrandWithOne) {
  // The same button is drawn under all three themes, which proves that the fill is looked up when
  // painting and not kept from construction. The brand is set while the dark appearance is on, so
  // it wins over the light slate.
  StyledButton b(QStringLiteral("OK"), PrimaryButtonStyle{});
  EXPECT_EQ(centrePixel(b), QColor(0x2D, 0x39, 0x46));
  Theme::setDark(true);
  EXPECT_EQ(centrePixel(b), QColor(0xC7, 0xD2, 0xDE));
  Theme::setBrand(QColor(0x33, 0x66, 0xFF));
  EXPECT_EQ(centrePixel(b), QColor(0x33, 0x66, 0xFF));
}

// Control opacity would fade the label as well, so it has to stay at 1.0 while the background
// alone goes to 0.88.
TEST_F(ButtonLooks, HoverDimsOnlyThePrimaryBackground) {
  StyledButton b(QStringLiteral("OK"), PrimaryButtonStyle{});
  EXPECT_FALSE(b.hovered());
  EXPECT_DOUBLE_EQ(b.backgroundOpacity(), 1.0);
  UiTest::enter(&b);
  EXPECT_TRUE(b.hovered());
  EXPECT_DOUBLE_EQ(b.backgroundOpacity(), 0.88);
  EXPECT_DOUBLE_EQ(b.controlOpacity(), 1.0);
  UiTest::leave(&b);
  EXPECT_FALSE(b.hovered());
  EXPECT_DOUBLE_EQ(b.backgroundOpacity(), 1.0);
}

// Disabling does not clear the hover: 0.88 stays on the background while 0.45 applies to the
// control. Taken together they leave the fill at 0.88 * 0.45, about 0.40.
TEST_F(ButtonLooks, DisabledPrimaryUnderThePointerIsDimmedTwice) {
  StyledButton b(QStringLiteral("OK"), PrimaryButtonStyle{});
  UiTest::enter(&b);
  b.setEnabled(false);
  EXPECT_DOUBLE_EQ(b.backgroundOpacity(), 0.88);
  EXPECT_DOUBLE_EQ(b.controlOpacity(), 0.45);
}

TEST_F(ButtonLooks, DisabledOpacityBelongsToThePrimaryAndOutlinedStylesOnly) {
  const struct {
    // Each style converts to this one type, so styles of different types share a table.
    ButtonLook look;
    // The control opacity expected once disabled; 1.0 means the style does not dim.
    double disabled;
  } cases[] = {
      {PrimaryButtonStyle{}, 0.45},  {GhostButtonStyle{}, 0.45},       {LookDialogPrimary{}, 0.45},
      {LookDialogSecondary{}, 0.45}, {LookWideSecondary{}, 0.45},      {DialogPrimaryStyle{}, 0.45},
      {ShopSecondaryStyle{}, 0.45},  {LookAuthPrimary{}, 0.45},        {SoftButtonStyle{}, 1.0},
      {TextButtonStyle{}, 1.0},      {LinkButtonStyle{Theme::link}, 1.0},
  };
  for (const auto& c : cases) {
    StyledButton b(QStringLiteral("OK"), c.look);
    b.setEnabled(false);
    EXPECT_DOUBLE_EQ(b.controlOpacity(), c.disabled);
  }
}

// Checks the painted result, not the getter. Over white, the red part 0x2D (45) gives 0.45 * 45 +
// 0.55 * 255 = 160.5, and the tolerance of 2 covers rounding in the blend.
TEST_F(ButtonLooks, DisabledPrimaryIsDrawnAt45PercentOverItsBackground) {
  QWidget host;
  host.setAutoFillBackground(true);
  QPalette pal = host.palette();
  pal.setColor(QPalette::Window, Qt::white);
  host.setPalette(pal);
  // The host owns the button as its parent and deletes it.
  auto* b = new StyledButton(QStringLiteral("OK"), PrimaryButtonStyle{}, &host);
  b->resize(b->sizeHint());
  host.resize(b->size());
  b->setEnabled(false);
  // Grabs the host and not the button, so the white behind the button is part of the blend. The
  // host has the button's size, so the pixel lies at the same place in both.
  const QColor c = host.grab().toImage().pixelColor(3, b->height() / 2);
  const auto blend = [](int slate) { return 0.45 * slate + 0.55 * 255; };
  EXPECT_NEAR(c.red(), blend(0x2D), 2);
  EXPECT_NEAR(c.green(), blend(0x39), 2);
  EXPECT_NEAR(c.blue(), blend(0x46), 2);
}

// Here hovering changes the colour and leaves the opacity alone, the reverse of the primary style.
TEST_F(ButtonLooks, OutlinedButtonsFillAccentSoftWhileHovered) {
  StyledButton b(QStringLiteral("取消"), GhostButtonStyle{});
  EXPECT_EQ(b.backgroundColor(), Theme::surface());
  UiTest::enter(&b);
  EXPECT_EQ(b.backgroundColor(), Theme::accentSoft());
  EXPECT_DOUBLE_EQ(b.backgroundOpacity(), 1.0);
}

// A soft button's label reads at 4.5:1 on its fill at rest and hovered, in
// both appearances.
TEST_F(ButtonLooks, SoftButtonLabelReadsOnItsFillAtRestAndHovered) {
  for (const bool dark : {false, true}) {
    Theme::setDark(dark);
    // Built after the appearance is set, so each round compares colours of its own appearance. No
    // button is painted: the ratio is taken from the look's colours.
    const ButtonLook look = SoftButtonStyle{};
    EXPECT_GE(Theme::contrast(look.label(), look.fill()), 4.5) << dark;
    EXPECT_GE(Theme::contrast(look.label(), look.hoverFill()), 4.5) << dark;
  }
  Theme::setDark(false);
}

// The label is a single letter, so the widths 96, 80 and 120 come from the style and not from the
// text.
TEST_F(ButtonLooks, SizesOfTheNamedStyles) {
  EXPECT_EQ(StyledButton(QStringLiteral("x"), GhostButtonStyle{true}).sizeHint().height(), 34);
  EXPECT_EQ(StyledButton(QStringLiteral("x"), GhostButtonStyle{false}).sizeHint().height(), 40);
  EXPECT_EQ(StyledButton(QStringLiteral("x"), SoftButtonStyle{}).sizeHint().height(), 30);
  EXPECT_EQ(StyledButton(QStringLiteral("x"), LookDialogPrimary{}).sizeHint().width(), 96);
  EXPECT_EQ(StyledButton(QStringLiteral("x"), LookDialogSecondary{}).sizeHint().width(), 80);
  EXPECT_EQ(StyledButton(QStringLiteral("x"), LookAuthPrimary{}).sizeHint().height(), 42);
  // The style takes the height first and the width second, while QSize takes them the other way
  // round.
  EXPECT_EQ(StyledButton(QStringLiteral("x"), DialogPrimaryStyle{36, 120, false}).sizeHint(), QSize(120, 36));
}

// Each button is compared with one that has the same label and style but no icon, so the label's
// width cancels out and only icon and gap remain: the side for 11 plus 4.
TEST_F(ButtonLooks, AnIconTakesItsOwnSizeAndGapBeforeTheLabel) {
  const QString label = QStringLiteral("返回登录");
  const StyledButton plain(label, TextButtonStyle{Theme::link});
  StyledButton chevron(label, TextButtonStyle{Theme::link});
  chevron.setIconSymbol(QStringLiteral("chevron.left"), 11, Icon::Weight::Semibold, 4);
  EXPECT_EQ(chevron.sizeHint().width() - plain.sizeHint().width(), int(Paint::iconSide(11)) + 4);
  // Without a size of its own the icon follows the label, 6 apart.
  StyledButton labelSized(label, TextButtonStyle{Theme::link});
  labelSized.setIconSymbol(QStringLiteral("chevron.left"));
  // Takes the point size from the style itself, so the expected icon follows if the style's label
  // size changes.
  const QFont labelFont = Paint::font(ButtonLook(TextButtonStyle{Theme::link}).pt);
  EXPECT_EQ(labelSized.sizeHint().width() - plain.sizeHint().width(),
            int(Paint::iconSide(labelFont.pixelSize())) + 6);
}

// The pointer enters, yet hovered() stays false. The pressed opacity is read from the look; no
// press is sent.
TEST_F(ButtonLooks, LinkStyleHasNoHoverAndDimsItsLabelWhilePressed) {
  StyledButton b(QStringLiteral("x"), LinkButtonStyle{Theme::link});
  UiTest::enter(&b);
  EXPECT_FALSE(b.hovered());
  EXPECT_DOUBLE_EQ(b.look().pressedLabelOpacity, 0.6);
}

// The click before disabling proves that the action is connected; without it, a button that never
// reacts would pass too.
TEST_F(ButtonLooks, DisabledButtonIgnoresClicks) {
  int clicks = 0;
  StyledButton b(QStringLiteral("x"), PrimaryButtonStyle{}, [&] { ++clicks; });
  b.resize(b.sizeHint());
  UiTest::click(&b);
  b.setEnabled(false);
  UiTest::click(&b);
  EXPECT_EQ(clicks, 1);
}

// The circle has its centre at (19, 19) and a radius of 19. The point (1, 1) is 18 away on both
// axes, about 25.5 in all, so it is inside the widget but outside the circle.
TEST(IconCircleButton, ClicksInsideTheCircleRunTheAction) {
  int clicks = 0;
  IconCircleButton b(QStringLiteral("xmark"), QStringLiteral("关闭"), false, [&] { ++clicks; });
  EXPECT_EQ(b.size(), QSize(38, 38));
  UiTest::click(&b, QPointF(19, 19));
  UiTest::click(&b, QPointF(1, 1));  // the square's corner lies outside the circle
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.toolTip(), QStringLiteral("关闭"));
}

// Qt shows a tooltip that looks like markup as rich text, so "<b>x</b>" could turn into a bold x.
// The ampersand covers the opposite case, a text that must not show up in escaped form.
TEST(IconCircleButton, TheTooltipReadsAsTheHelpText) {
  for (const QString& help : {QStringLiteral("<b>x</b>"), QStringLiteral("Terms & privacy")}) {
    IconCircleButton b(QStringLiteral("xmark"), help, false, {});
    EXPECT_EQ(UiTest::shownToolTip(b.toolTip()), help);
  }
}

class SegmentedTaps : public ::testing::Test {
 protected:
  // Each option is a key and then its label; the callback and the selection use the key.
  Segmented::Options options{{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
};

// A tap only reports; the selection stays "a" until the owner changes it. So the second tap lands
// on the segment still selected and reports nothing.
TEST_F(SegmentedTaps, TapOnAnotherSegmentReportsItsKeyAndKeepsNoSelection) {
  QStringList reported;
  Segmented s(options, QStringLiteral("a"), std::nullopt, [&](const QString& k) { reported << k; });
  // Without a segment width the widget gets its size from the resize below, which must come before
  // segmentRect is asked for a point to tap.
  s.resize(200, 38);
  EXPECT_EQ(s.height(), 38);
  UiTest::click(&s, s.segmentRect(1).center());
  UiTest::click(&s, s.segmentRect(0).center());
  EXPECT_EQ(reported, QStringList{QStringLiteral("b")});
  EXPECT_EQ(s.selection(), QStringLiteral("a"));
}

// With "zz" no segment counts as selected, so neither tap is dropped as a repeat. The width is two
// segments of 80 and 6 more.
TEST_F(SegmentedTaps, SelectionMatchingNoKeyReportsEveryTap) {
  QStringList reported;
  Segmented s(options, QStringLiteral("zz"), 80.0, [&](const QString& k) { reported << k; });
  s.resize(s.sizeHint());
  EXPECT_EQ(s.sizeHint().width(), 166);
  UiTest::click(&s, s.segmentRect(0).center());
  UiTest::click(&s, s.segmentRect(1).center());
  EXPECT_EQ(reported, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// The connection card's mode segments are 74 wide in every language; the
// longest label (Japanese "グローバル") shrinks a little rather than spill.
TEST(SegmentedLabels, ModeLabelsFitTheirSegmentInEveryLanguage) {
  // The Chinese text is the key for the translation, and apply() switches the language for the
  // whole program.
  for (const char* language : {"zh", "en", "ja"}) {
    L::apply(QString::fromLatin1(language));
    for (const char* key : {"规则", "全局"}) {
      const QString label = L::translate(QString::fromUtf8(key));
      // Both states are measured because the selected label is set in a heavier weight, which can
      // need more room.
      for (const bool selected : {false, true}) {
        const TextFit::Result fit = Segmented::fitLabel(label, 74, selected);
        // Not cut and still a single line equal to the label: it may only have been made smaller,
        // not shortened or wrapped.
        EXPECT_FALSE(fit.cut) << language << " " << label.toStdString();
        EXPECT_EQ(fit.lines, QStringList{label}) << language;
        // Measures again at the size fitLabel chose; 74 - 8 leaves 66 for the text.
        EXPECT_LE(QFontMetricsF(Paint::font(fit.pt, selected ? QFont::DemiBold : QFont::Medium))
                      .horizontalAdvance(label),
                  74 - 8)
            << language << " " << label.toStdString();
      }
    }
  }
  // Puts back the language that other tests expect; the checks above do not end the test early, so
  // this is reached.
  L::apply(QStringLiteral("zh"));
}

}  // namespace
