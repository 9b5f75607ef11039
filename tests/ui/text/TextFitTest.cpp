#include "base/Theme.h"
#include "ui/paint/Paint.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextFit.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

double advance(const QString& text, double px) {
  return QFontMetricsF(Paint::font(px, QFont::DemiBold)).horizontalAdvance(text);
}

bool endsCut(const TextFit::Result& fit) {
  return fit.cut && !fit.lines.isEmpty() && fit.lines.last().endsWith(QChar(0x2026));
}

TEST(TextFit, KeepsTheFullSizeWhileTheTextFitsInItsLines) {
  const QString name = QStringLiteral("Yarvo");
  const TextFit::Result one = TextFit::fit(name, 200, 22, QFont::DemiBold, 2, 0.8);
  EXPECT_EQ(one.pt, 22);
  EXPECT_EQ(one.lines, QStringList{name});
  EXPECT_FALSE(one.cut);

  // Too wide for one line at 15, it wraps onto the second line at 15.
  const QString words = QStringLiteral("Cloud Link Speed");
  const double width = std::ceil(advance(QStringLiteral("Cloud Link "), 15)) + 2;
  const TextFit::Result two = TextFit::fit(words, width, 15, QFont::DemiBold, 2, 0.8);
  EXPECT_EQ(two.pt, 15);
  ASSERT_EQ(two.lines.size(), 2);
  EXPECT_EQ(two.lines.join(u' '), words);
  EXPECT_FALSE(two.cut);
}

TEST(TextFit, ShrinksNoFurtherThanTheScaleBeforeCutting) {
  // One line that fits only below the full size, but above the smallest.
  const QString title = QStringLiteral("软件设置软件设置");
  const double width = std::ceil(advance(title, 12)) + 1;
  const TextFit::Result shrunk = TextFit::fit(title, width, 14, QFont::DemiBold, 1, 0.8);
  EXPECT_LT(shrunk.pt, 14);
  EXPECT_GE(shrunk.pt, 12);
  EXPECT_EQ(shrunk.lines, QStringList{title});
  EXPECT_FALSE(shrunk.cut);

  // Too long even at 80 %: the smallest size, cut at the end of the last line.
  const QString name = QStringLiteral("一个非常非常非常非常非常非常非常非常长的名字");
  const TextFit::Result cut = TextFit::fit(name, 88, 15, QFont::DemiBold, 2, 0.8);
  EXPECT_EQ(cut.pt, 12);
  EXPECT_EQ(cut.lines.size(), 2);
  EXPECT_TRUE(endsCut(cut));
  EXPECT_TRUE(name.startsWith(cut.lines.first()));
  for (const QString& line : cut.lines) EXPECT_LE(advance(line, 12), 88 + 0.5) << line.toStdString();
}

TEST(TextFit, AHugeTextIsCutToItsLines) {
  const QString huge = QStringLiteral("云").repeated(100000);
  const TextFit::Result fit = TextFit::fit(huge, 88, 15, QFont::DemiBold, 2, 0.8);
  EXPECT_EQ(fit.lines.size(), 2);
  EXPECT_TRUE(endsCut(fit));
  // Also when every character is a combining mark that takes no room.
  const QString marks = QString(QChar(0x0301)).repeated(50000);
  const TextFit::Result thin = TextFit::fit(QStringLiteral("e") + marks, 88, 15, QFont::DemiBold, 2, 0.8);
  EXPECT_LE(thin.lines.size(), 2);
  EXPECT_TRUE(thin.cut);
  EXPECT_TRUE(TextFit::fit(QString(), 88, 15, QFont::DemiBold, 2, 0.8).lines.isEmpty());
}

TEST(FittedText, HeightFollowsTheLinesAndTheSameTextChangesNothing) {
  FittedText text(15, QFont::DemiBold, Theme::text, 2, 0.8);
  const QString name = QStringLiteral("一个非常非常非常非常非常非常非常非常长的名字");
  text.setText(name);
  text.resize(88, text.heightForWidth(88));
  EXPECT_EQ(text.shown().lines.size(), 2);
  EXPECT_EQ(text.height(), int(std::ceil(2 * text.shown().lineHeight)));
  const TextFit::Result* before = &text.shown();
  // A copy of the same text made at run time: the fit is kept.
  text.setText(QString(name.data(), name.size()));
  EXPECT_EQ(&text.shown(), before);
  text.setPointSize(22);
  EXPECT_EQ(text.shown().pt, 18);
  text.setText(QStringLiteral("Yarv"));
  EXPECT_EQ(text.shown().pt, 22);
  EXPECT_EQ(text.shown().lines, QStringList{QStringLiteral("Yarv")});
}

}  // namespace
