/*
 * Puts texts with markup, entities and line breaks through ToolTip::plain and checks that a
 * tooltip shows them unchanged.
 */
#include "ui/UiTestSupport.h"
#include "ui/text/ToolTip.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(ToolTip, ShowsATextFromTheCoreCharacterForCharacter) {
  const char* const texts[] = {
      "Yarvo · 已连接",
      "A & B",
      "a < b",
      "<b>Evil</b><img src=\"/usr/share/icons/x.png\"> · 未连接",
      "&lt;i&gt;x&lt;/i&gt;",
      "<a href=\"https://example.com\">link</a>\n↓ 0 KB/s    ↑ 0 KB/s",
  };
  for (const char* text : texts) {
    const QString original = QString::fromUtf8(text);
    // Compared as shown, not as returned by plain(), which may escape: a typed entity has to read
    // as its own characters again.
    EXPECT_EQ(UiTest::shownToolTip(ToolTip::plain(original)), original) << text;
  }
  // Texts that read as plain stay exactly as they are.
  EXPECT_EQ(ToolTip::plain(QStringLiteral("A & B")), QStringLiteral("A & B"));
  EXPECT_EQ(ToolTip::plain(QStringLiteral("Yarvo · 未连接")), QStringLiteral("Yarvo · 未连接"));
}

}  // namespace
