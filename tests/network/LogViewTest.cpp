// The log view's text: laid out in a monospaced font that Qt measures
// without shaping, and drawn the same as a shaped layout of that font.
#include "network/LogView.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace network_test {
namespace {

QImage drawn(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition({0, y});
    y += line.height();
  }
  layout.endLayout();
  QImage image(width, int(y) + 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  layout.draw(&painter, {0, 0});
  return image;
}

// Laying out a long line again at every width is mostly shaping; the log's
// font skips it, and its lines come out as the shaped font's would.
TEST(LogView, ItsFontSkipsShapingAndDrawsAsTheShapedFont) {
  LogView view;
  const QFont font = view.font();
  EXPECT_TRUE(font.styleStrategy() & QFont::PreferNoShaping);
  QFont shaped = font;
  shaped.setStyleStrategy(QFont::PreferDefault);
  const QString text =
      QStringLiteral("12:00:01 [内核·错误] dial tcp 203.0.113.7:443: i/o timeout，没有尽头；")
          .repeated(20);
  EXPECT_EQ(drawn(text, font, 420), drawn(text, shaped, 420));
}

}  // namespace
}  // namespace network_test
