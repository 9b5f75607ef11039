#include "base/Theme.h"
#include "ui/controls/WindowsSwitch.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The check box as it stands on the sign-in card: drawn into the card's
// surface, and where its box lies.
struct Drawn {
  QImage image;
  QRect box;
};

Drawn draw(WindowsCheck& check) {
  check.resize(check.sizeHint());
  Drawn drawn{QImage(check.size(), QImage::Format_ARGB32), QRect()};
  drawn.image.fill(Theme::surface());
  QPainter p(&drawn.image);
  check.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  p.end();
  QStyleOptionButton option;
  option.initFrom(&check);
  drawn.box = check.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &check);
  return drawn;
}

class CheckBoxLooks : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Theme::setDark(GetParam()); }
  void TearDown() override { Theme::setDark(false); }
};

// Unchecked, the box's outline stands out from the card at 3:1 (the style's
// own box nearly vanished on the dark card); checked, the box is filled with
// the switches' tint and its tick stands out from that fill.
TEST_P(CheckBoxLooks, TheBoxStandsOutFromTheCardCheckedOrNot) {
  WindowsCheck check(QStringLiteral("记住账号"), false);
  Drawn off = draw(check);
  ASSERT_FALSE(off.box.isEmpty());
  const QColor edge = off.image.pixelColor(off.box.left(), off.box.center().y());
  EXPECT_GE(Theme::contrast(edge, Theme::surface()), 3.0) << edge.name().toStdString();

  check.setChecked(true);
  Drawn on = draw(check);
  const QColor fill = on.image.pixelColor(on.box.left() + 2, on.box.top() + 2);
  EXPECT_EQ(fill.rgb(), WindowsSwitch::tint().rgb());
  EXPECT_GE(Theme::contrast(fill, Theme::surface()), 3.0);
  EXPECT_GE(Theme::contrast(WindowsCheck::tick(), fill), 3.0);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, CheckBoxLooks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
