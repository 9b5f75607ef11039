#include "base/Theme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

QColor hex(const char* text) {
  return QColor(QString::fromLatin1(text));
}

// Every test leaves the light appearance and no brand colour behind.
class ThemeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Theme::setDark(false);
    Theme::setBrand(std::nullopt);
  }
};

TEST(ThemeParse, ReadsSixHexDigitsWithOptionalHashAndBlanks) {
  const struct {
    const char* text;
    std::optional<QColor> colour;
  } cases[] = {
      {"#3366FF", hex("#3366FF")},    {"3366FF", hex("#3366FF")}, {"  #3366ff\t", hex("#3366FF")},
      {"##3366FF", std::nullopt},     {"#36F", std::nullopt},     {"#3366FF80", std::nullopt},
      {"   ", std::nullopt},          {"", std::nullopt},         {"#", std::nullopt},
      {"#3366FG", std::nullopt},      {"# 3366FF", std::nullopt}, {"#3366FF\n", std::nullopt},
      {"０１２３４５", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = Theme::parse(QString::fromUtf8(c.text));
    ASSERT_EQ(parsed.has_value(), c.colour.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->rgba(), c.colour->rgba()) << c.text;
    }
  }
  EXPECT_FALSE(Theme::parse(std::nullopt).has_value());
}

TEST(ThemeMeter, BrandColourMustStayReadableAndNotRed) {
  const QColor lightBg = hex("#F2F3F5");
  const QColor lightSurface = hex("#FCFCFD");
  const QColor darkBg = hex("#181D23");
  const QColor darkSurface = hex("#222830");
  const struct {
    const char* brand;
    bool light;
    bool dark;
  } cases[] = {
      {"#3366FF", true, true},    // blue
      {"#FFD600", false, true},   // too pale on the light background
      {"#808080", false, false},  // no chroma
      {"#1A237E", false, false},  // too dark
      {"#FF0000", false, false},  // red
      {"#FF9800", false, false},  // hue about 36°
      {"#E91E63", false, false},  // hue about 340°
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Theme::meterUsable(hex(c.brand), lightBg, lightSurface), c.light) << c.brand;
    EXPECT_EQ(Theme::meterUsable(hex(c.brand), darkBg, darkSurface), c.dark) << c.brand;
  }
  EXPECT_FALSE(Theme::meterUsable(QColor(), lightBg, lightSurface));
}

TEST(ThemeContrast, RatioRunsFromOneToTwentyOne) {
  EXPECT_DOUBLE_EQ(Theme::contrast(QColor(Qt::black), QColor(Qt::white)), 21.0);
  EXPECT_DOUBLE_EQ(Theme::contrast(hex("#65707D"), hex("#65707D")), 1.0);
  EXPECT_DOUBLE_EQ(Theme::contrast(hex("#272E36"), hex("#F2F3F5")),
                   Theme::contrast(hex("#F2F3F5"), hex("#272E36")));
}

// Text on every fill it stands on reads at 4.5:1 or more, and the outlines
// that tell a control from its surroundings, a switch's track and the focus
// ring at 3:1, in both appearances.
TEST_F(ThemeTest, TextAndControlOutlinesStandOutInBothAppearances) {
  using Fn = QColor (*)();
  struct Pair {
    std::string what;
    Fn front;
    Fn back;
    double least;
  };
  const std::pair<const char*, Fn> fills[] = {
      {"bg", Theme::bg}, {"surface", Theme::surface}, {"surfaceTint", Theme::surfaceTint},
      {"accentSoft", Theme::accentSoft}};
  const std::pair<const char*, Fn> texts[] = {{"text", Theme::text},
                                              {"secondary", Theme::secondary},
                                              {"faint (placeholders, hints)", Theme::faint},
                                              {"link", Theme::link},
                                              {"good", Theme::good},
                                              {"danger", Theme::danger},
                                              {"warning", Theme::warning},
                                              {"soft ink", Theme::softInk}};
  std::vector<Pair> pairs;
  for (const auto& [textName, text] : texts) {
    for (const auto& [fillName, fill] : fills) {
      pairs.push_back({std::string(textName) + " on " + fillName, text, fill, 4.5});
    }
  }
  for (const auto& [fillName, fill] : fills) {
    pairs.push_back({std::string("control outline on ") + fillName, Theme::controlBorder, fill, 3.0});
    pairs.push_back({std::string("focus ring on ") + fillName, Theme::focusRing, fill, 3.0});
  }
  pairs.push_back({"soft ink on a hovered soft fill", Theme::softInk, Theme::border, 4.5});
  // A disabled text (and a chevron) stays lighter than an enabled secondary
  // one, and still shows on the card.
  pairs.push_back({"disabled text against secondary text", Theme::dim, Theme::secondary, 1.4});
  pairs.push_back({"disabled text on the card", Theme::dim, Theme::surface, 2.5});
  pairs.push_back({"text on a primary button", Theme::onPrimary, Theme::primary, 4.5});
  pairs.push_back({"switch on against its track off", Theme::primary, Theme::border, 3.0});
  pairs.push_back({"switch on against the card", Theme::primary, Theme::surface, 3.0});
  // The sign-in and registration check boxes on their card: the outline of an
  // unchecked box, a checked box's fill, and its tick on that fill.
  pairs.push_back(
      {"check box outline on the sign-in card", Theme::controlBorder, Theme::surface, 3.0});
  pairs.push_back({"checked box on the sign-in card", Theme::primary, Theme::surface, 3.0});
  pairs.push_back({"tick on a checked box", Theme::onPrimary, Theme::primary, 3.0});
  // A selection (of a field's text, of log lines, of a menu's entry) shows
  // against the box it lies in, and the text on it still reads.
  for (const auto& [fillName, fill] : fills) {
    if (fill != Theme::accentSoft)
      pairs.push_back({std::string("selection against ") + fillName, Theme::selection, fill, 1.5});
  }
  pairs.push_back({"selected text on the selection", Theme::text, Theme::selection, 4.5});
  for (const bool dark : {false, true}) {
    Theme::setDark(dark);
    for (const Pair& c : pairs) {
      const QColor front = c.front();
      const QColor back = c.back();
      EXPECT_GE(Theme::contrast(front, back), c.least)
          << c.what << " " << front.name().toStdString() << " on " << back.name().toStdString()
          << (dark ? " (dark)" : " (light)");
    }
  }
}

TEST_F(ThemeTest, PaletteFollowsTheAppearance) {
  Theme::setDark(false);
  EXPECT_EQ(Theme::bg(), hex("#F2F3F5"));
  EXPECT_EQ(Theme::text(), hex("#272E36"));
  EXPECT_EQ(Theme::cardBorder().rgb(), hex("#E4E7EB").rgb());
  EXPECT_EQ(Theme::cardBorder().alpha(), 189);
  EXPECT_EQ(Theme::iconBg(), Theme::accentSoft());
  EXPECT_EQ(Theme::iconInk(), Theme::link());
  EXPECT_EQ(Theme::onCta(), QColor(Qt::white));
  // The link, and with it every icon's ink, keeps its own colour: what has to
  // read on a hovered fill takes Theme::softInk.
  EXPECT_EQ(Theme::link(), hex("#516B85"));
  Theme::setDark(true);
  EXPECT_EQ(Theme::link(), hex("#88919B"));
  EXPECT_EQ(Theme::iconInk(), Theme::link());
  EXPECT_EQ(Theme::bg(), hex("#181D23"));
  EXPECT_EQ(Theme::text(), hex("#E7EBF0"));
  EXPECT_EQ(Theme::cardBorder(), hex("#343D48"));
  EXPECT_EQ(Theme::cardBorder().alpha(), 255);
  EXPECT_EQ(Theme::online(), hex("#34D399"));
  EXPECT_EQ(Theme::onCta(), QColor(Qt::white));
}

TEST_F(ThemeTest, AccentAndPowerRingWithoutBrand) {
  Theme::setBrand(std::nullopt);
  Theme::setDark(false);
  EXPECT_EQ(Theme::cta(), hex("#2D3946"));
  EXPECT_EQ(Theme::powerRing(), hex("#2D3946"));
  EXPECT_EQ(Theme::meter(), hex("#637D98"));
  Theme::setDark(true);
  EXPECT_EQ(Theme::cta(), hex("#2D3946"));
  EXPECT_EQ(Theme::powerRing(), hex("#A2ACB7"));
  EXPECT_EQ(Theme::meter(), hex("#88919B"));
}

// Primary buttons and selected tiles: the fixed accent in the light
// appearance, a light slate with dark text in the dark one, where the fixed
// accent would vanish; a brand colour stays itself in both.
TEST_F(ThemeTest, PrimaryFillStandsOutInBothAppearances) {
  struct Case {
    std::optional<QString> brand;
    bool dark;
    const char* fill;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, false, "#2D3946", "#FFFFFF"},
      {std::nullopt, true, "#C7D2DE", "#1A2027"},
      {QStringLiteral("#3366FF"), false, "#3366FF", "#FFFFFF"},
      {QStringLiteral("#3366FF"), true, "#3366FF", "#FFFFFF"},
  };
  for (const Case& c : cases) {
    Theme::setBrand(Theme::parse(c.brand));
    Theme::setDark(c.dark);
    EXPECT_EQ(Theme::primary(), hex(c.fill)) << c.dark;
    EXPECT_EQ(Theme::onPrimary(), hex(c.text)) << c.dark;
    EXPECT_EQ(Theme::focusRing(), Theme::primary());
  }
}

TEST_F(ThemeTest, BrandColourTintsAccentRingAndMeterWhereReadable) {
  Theme::setBrand(Theme::parse(QStringLiteral("#3366FF")));
  Theme::setDark(false);
  EXPECT_EQ(Theme::cta(), hex("#3366FF"));
  EXPECT_EQ(Theme::powerRing(), hex("#3366FF"));
  EXPECT_EQ(Theme::meter(), hex("#3366FF"));
  Theme::setDark(true);
  EXPECT_EQ(Theme::cta(), hex("#3366FF"));
  EXPECT_EQ(Theme::powerRing(), hex("#A2ACB7"));
  EXPECT_EQ(Theme::meter(), hex("#3366FF"));

  Theme::setBrand(Theme::parse(QStringLiteral("FFD600")));
  EXPECT_EQ(Theme::meter(), hex("#FFD600"));
  Theme::setDark(false);
  EXPECT_EQ(Theme::meter(), hex("#637D98"));

  Theme::setBrand(Theme::parse(QStringLiteral("not a colour")));
  EXPECT_FALSE(Theme::brand().has_value());
  EXPECT_EQ(Theme::cta(), hex("#2D3946"));
}

}  // namespace
