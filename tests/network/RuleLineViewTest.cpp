// A rule row keeps what it drew of its fields between paints (the fixed
// columns' texts, the value's measured piece); what it draws at any width is
// what a row made afresh at that width draws.
#include "network/RuleLineView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace network_test {
namespace {

QString longField(const QString& start, const QString& end) {
  return start + QStringLiteral("很长的规则 rule.value.example ").repeated(40'000) + end;
}

QImage drawn(RuleLineView& row, int width) {
  row.resize(width, RuleLineView::contentHeight());
  QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  row.render(&image);
  return image;
}

RuleLineView::Fields fields(const QString& tag) {
  return {3, longField(QStringLiteral("开始") + tag, tag + QStringLiteral("结束")),
          longField(QStringLiteral("TYPE"), QString()), longField(QStringLiteral("直连"), QString()),
          true};
}

TEST(RuleLineView, AKeptRowDrawsWhatAFreshRowDrawsAtEveryWidth) {
  RuleLineView kept(fields(QStringLiteral("A")));
  // Widths that grow past what the first measured piece covers, then shrink.
  for (const int width : {300, 310, 420, 700, 1400, 2600, 900, 301}) {
    SCOPED_TRACE(width);
    RuleLineView fresh(fields(QStringLiteral("A")));
    EXPECT_EQ(drawn(kept, width), drawn(fresh, width));
  }
  kept.setFields(fields(QStringLiteral("B")));
  RuleLineView fresh(fields(QStringLiteral("B")));
  EXPECT_EQ(drawn(kept, 640), drawn(fresh, 640));
}

}  // namespace
}  // namespace network_test
